// Writes a failure to standard error: by default one line that says what happened;
// with --verbose the chain decoded from the handle's serialized bytes after it; with
// --json one JSON document instead.
#ifndef TOOLS_CLI_ERROR_REPORT_H
#define TOOLS_CLI_ERROR_REPORT_H

#include <string>

#include "account_server/client.h"
#include "command_line.h"
#include "shared/failure_subject.h"

namespace Cli {

// What the invocation's sub-command is about, sent through proxy ("" for none), for the
// summary line.
Failure::Subject SubjectOf(const Invocation& invocation, const std::string& proxy);

// How a failure is written: verbose adds the decoded chain to the line; json
// writes one JSON document (code, message, HTTP status, exit code, chain) instead,
// for scripts that parse --json results, and quiet leaves its chain out.
struct ReportStyle {
  bool verbose = false;
  bool quiet = false;
  bool json = false;
};
ReportStyle ReportStyleOf(const Invocation& invocation);

// Reports a failed operation and returns the exit code of its kind.
int ReportFailure(const Failure::Subject& subject, const AccountServer_Error& error,
                  ReportStyle style);

// Reports a failure of starting or stopping the library's client (step names it).
int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error,
                           ReportStyle style);

// Reports a failure that no error chain describes (a usage error, a fault of the
// program) and returns exitCode: one line, the usage hint after a usage error, or with
// json a document of the same members as a failure's (code and http_status null).
int ReportProgramFailure(const std::string& message, int exitCode, bool json);

}  // namespace Cli

#endif  // TOOLS_CLI_ERROR_REPORT_H
