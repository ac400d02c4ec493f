// Reads a secret from a file named by an option or from an environment variable, so
// that no secret ever has to appear on the command line.
#ifndef TOOLS_CLI_SECRET_SOURCE_H
#define TOOLS_CLI_SECRET_SOURCE_H

#include <string>

#include "command_line.h"

namespace Cli {

// The value of the file option when it was given, otherwise of the variable.
// Throws UsageError, naming only the option or variable, when neither holds a value
// or the file cannot be read. One trailing line end of a file is dropped; the file
// "-" is standard input. A secret holding CR, LF or NUL is refused.
std::string ReadSecret(const Invocation& invocation, const std::string& fileOption,
                       const char* variable);

// A plain setting: the option's value, otherwise the variable's, otherwise "".
std::string OptionOrEnvironment(const Invocation& invocation, const std::string& option,
                                const char* variable);

}  // namespace Cli

#endif  // TOOLS_CLI_SECRET_SOURCE_H
