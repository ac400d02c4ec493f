// --verbose and --quiet as the environment the libraries read when the client is
// initialized: liblogging's lowest level (ASC_LOG_LEVEL) and libhttp's wire trace
// (ASC_HTTP_TRACE), set in the program's own environment before either is read.
#ifndef TOOLS_CLI_VERBOSITY_H
#define TOOLS_CLI_VERBOSITY_H

#include "command_line.h"

namespace Cli {

// --verbose: every library line (retry progress among them) and the wire trace.
// --quiet: no line of either. Neither: a level that drops the library's progress and
// final-failure lines, since the program says what failed itself, unless
// ASC_LOG_LEVEL is set already; the wire trace stays as the environment says.
void ApplyVerbosity(const Invocation& invocation);

}  // namespace Cli

#endif  // TOOLS_CLI_VERBOSITY_H
