#include "commands.h"

namespace cli {

const std::vector<Command> &commands()
{
    static const std::vector<Command> all = {
        pagesCommand,
        txtCommand,
        infoCommand,
        outlineCommand,
        htmCommand,
    };
    return all;
}

} // namespace cli
