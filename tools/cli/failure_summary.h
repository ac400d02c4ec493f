// What went wrong, in words and as an exit code, read from a decoded error chain:
// its codes, its HTTP status and the transport failure at its end.
#ifndef TOOLS_CLI_FAILURE_SUMMARY_H
#define TOOLS_CLI_FAILURE_SUMMARY_H

#include <string>

#include "account_server/error_decoder.h"

namespace Cli {

// What the failed sub-command was about.
struct FailureSubject {
  std::string command;  // "tenant", "token", ...
  std::string object;   // "tenant 'x'", "client 'c'"
  std::string id;       // the id alone, for sentences of their own
  std::string server;   // host and port of the base URL
};

struct FailureSummary {
  int exitCode = 1;
  std::string line;  // one line without its line end, control characters escaped
};

FailureSummary SummarizeFailure(const AccountServer::DecodedError& error,
                                const FailureSubject& subject);

}  // namespace Cli

#endif  // TOOLS_CLI_FAILURE_SUMMARY_H
