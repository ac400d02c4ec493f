// The exit codes of account-server-client, one per kind of failure, so that a script
// can tell a missing object from an unreachable server without reading the text.
#ifndef TOOLS_CLI_EXIT_CODES_H
#define TOOLS_CLI_EXIT_CODES_H

namespace Cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;           // any failure without a code of its own
constexpr int kExitUsage = 2;             // bad command line or input; nothing was sent
constexpr int kExitAccessDenied = 3;      // HTTP 401 or 403
constexpr int kExitNotFound = 4;          // HTTP 404
constexpr int kExitConflict = 5;          // HTTP 409
constexpr int kExitUnavailable = 6;       // cannot connect, time-out, TLS, 502, 503, 504
constexpr int kExitUnexpectedAnswer = 7;  // an answer that is not as expected

}  // namespace Cli

#endif  // TOOLS_CLI_EXIT_CODES_H
