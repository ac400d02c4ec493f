// The seven sub-commands as calls of the library's exported operations. Each is
// prepared first (every option read and checked, secrets loaded) and called later,
// once the library's client runs.
#ifndef TOOLS_CLI_OPERATIONS_H
#define TOOLS_CLI_OPERATIONS_H

#include <functional>

#include "client_lifecycle.h"
#include "command_line.h"
#include "result_output.h"

namespace Cli {

// Calls the operation; fills the result only when it returns success (null).
using PreparedOperation = std::function<ErrorHandle(OperationResult& result)>;

// Throws UsageError when an option is missing or wrong.
PreparedOperation PrepareOperation(const Invocation& invocation);

}  // namespace Cli

#endif  // TOOLS_CLI_OPERATIONS_H
