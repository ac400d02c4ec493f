// The help texts of account-server-client, made from the option and sub-command tables.
#ifndef TOOLS_CLI_HELP_H
#define TOOLS_CLI_HELP_H

#include <string>

#include "command_line.h"

namespace Cli {

// The program's help: sub-commands, environment variables and exit codes.
std::string ProgramHelp();
// One sub-command's help: usage, description and its options.
std::string CommandHelp(const CommandSpec& command);

}  // namespace Cli

#endif  // TOOLS_CLI_HELP_H
