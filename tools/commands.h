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

} // namespace cli

#endif
