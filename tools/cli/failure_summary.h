// What went wrong, in words and as an exit code, read from a decoded error chain:
// its codes, its HTTP status and the transport failure at its end.
#ifndef TOOLS_CLI_FAILURE_SUMMARY_H
#define TOOLS_CLI_FAILURE_SUMMARY_H

#include <cstdint>
#include <string>

#include "account_server/error_decoder.h"

namespace Cli {

// What the failed sub-command was about.
struct FailureSubject {
  std::string command;   // "tenant", "token", ...
  std::string object;    // "tenant x", "client c"
  std::string id;        // the id alone, for sentences of their own
  std::string server;    // host and port of the base URL
  std::string basePath;  // the base URL's path, without trailing slashes
  std::string proxy;     // host and port of --proxy, empty without one
  bool caFile = false;   // --ca-file was given
};

struct FailureSummary {
  int exitCode = 1;
  // One line without its line end, a hint after "; " where one helps, control
  // characters escaped.
  std::string line;
  uint32_t code = 0;        // of the record the line was decided from, else the head's
  uint64_t httpStatus = 0;  // 0: none in the chain
};

FailureSummary SummarizeFailure(const AccountServer::DecodedError& error,
                                const FailureSubject& subject);

}  // namespace Cli

#endif  // TOOLS_CLI_FAILURE_SUMMARY_H
