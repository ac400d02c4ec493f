// Writes a failure to standard error: one line that says what happened, then the
// chain decoded from the handle's serialized bytes.
#ifndef TOOLS_CLI_ERROR_REPORT_H
#define TOOLS_CLI_ERROR_REPORT_H

#include <string>

#include "account_server/client.h"
#include "command_line.h"
#include "failure_summary.h"

namespace Cli {

// What the invocation's sub-command is about, for the summary line.
FailureSubject SubjectOf(const Invocation& invocation);

// Reports a failed operation and returns the exit code of its kind. quiet leaves the
// chain out.
int ReportFailure(const FailureSubject& subject, const AccountServer_Error& error, bool quiet);

// Reports a failure of starting or stopping the library's client (step names it).
int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error, bool quiet);

}  // namespace Cli

#endif  // TOOLS_CLI_ERROR_REPORT_H
