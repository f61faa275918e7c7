/*
 * Gathers the commands into one list, built once on first use; usage and command lookup walk it in
 * this order.
 */
#include "commands.h"

namespace cli {

const std::vector<Command> &commands()
{
    static const std::vector<Command> all = {
        pagesCommand, txtCommand, infoCommand, outlineCommand, htmCommand, bmpCommand, pngCommand,
        gifCommand,   pcxCommand, tgaCommand,  jpgCommand,     tifCommand, rtfCommand,
    };
    return all;
}

} // namespace cli
