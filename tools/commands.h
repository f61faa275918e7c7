// The commands of the command-line caller, one file each.
#ifndef VELQUIN_TOOLS_COMMANDS_H
#define VELQUIN_TOOLS_COMMANDS_H

#include "cli.h"

namespace cli {

extern const Command pagesCommand;
extern const Command txtCommand;
extern const Command infoCommand;
extern const Command outlineCommand;
extern const Command htmCommand;
extern const Command bmpCommand;
extern const Command pngCommand;
extern const Command gifCommand;
extern const Command pcxCommand;
extern const Command tgaCommand;
extern const Command jpgCommand;
extern const Command tifCommand;
extern const Command rtfCommand;

} // namespace cli

#endif
