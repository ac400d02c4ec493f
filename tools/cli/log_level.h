// --verbose and --quiet as liblogging's lowest level (ASC_LOG_LEVEL), set in the
// program's own environment before the library writes its first line.
#ifndef TOOLS_CLI_LOG_LEVEL_H
#define TOOLS_CLI_LOG_LEVEL_H

#include "command_line.h"

namespace Cli {

// --verbose: every library line (retry progress among them). --quiet: none.
// Neither: a level that drops the library's progress and final-failure lines, since the
// program prints the decoded chain itself, unless ASC_LOG_LEVEL is set already.
void ApplyLogLevel(const Invocation& invocation);

}  // namespace Cli

#endif  // TOOLS_CLI_LOG_LEVEL_H
