// The exit codes of account-server-client, one per kind of failure, so that a script
// can tell a missing object from an unreachable server without reading the text.
// The failures' codes are the kinds of shared/failure_summary.h.
#ifndef TOOLS_CLI_EXIT_CODES_H
#define TOOLS_CLI_EXIT_CODES_H

#include "shared/failure_summary.h"

namespace Cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = Failure::kOther;          // any failure without a code of its own
constexpr int kExitUsage = Failure::kInvalidArgument;  // bad command line or input; nothing sent
constexpr int kExitAccessDenied = Failure::kAccessDenied;          // HTTP 401 or 403
constexpr int kExitNotFound = Failure::kNotFound;                  // HTTP 404
constexpr int kExitConflict = Failure::kConflict;                  // HTTP 409
constexpr int kExitUnavailable = Failure::kUnavailable;            // cannot connect, ...
constexpr int kExitUnexpectedAnswer = Failure::kUnexpectedAnswer;  // not as expected

}  // namespace Cli

#endif  // TOOLS_CLI_EXIT_CODES_H
