// The summary line and the readable error chain on standard error.
#include "error_report.h"

#include <cstdio>

#include "exit_codes.h"
#include "result_output.h"
#include "secret_source.h"

namespace Cli {
namespace {

// Host and port of a checked base URL.
std::string AuthorityOf(const std::string& url) {
  const size_t start = url.find("://");
  if (start == std::string::npos) return url;
  const size_t end = url.find('/', start + 3);
  return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

void Write(const std::string& line, const AccountServer::DecodedError& decoded, bool quiet) {
  std::string text = "account-server-client: " + line + "\n";
  if (!quiet) text += AccountServer::FormatDecodedError(decoded);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

FailureSubject SubjectOf(const Invocation& invocation) {
  FailureSubject subject;
  subject.command = invocation.command->name;
  const bool readsObject =
      subject.command == "tenant" || subject.command == "agent" || subject.command == "storage";
  subject.id = invocation.Has("--id")
                   ? invocation.Get("--id")
                   : OptionOrEnvironment(invocation, "--client-id", "ASC_CLIENT_ID");
  subject.object =
      (readsObject ? subject.command : std::string("client")) + " '" + subject.id + "'";
  subject.server = AuthorityOf(OptionOrEnvironment(invocation, "--base-url", "ASC_BASE_URL"));
  return subject;
}

int ReportFailure(const FailureSubject& subject, const AccountServer_Error& error, bool quiet) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  const FailureSummary summary = SummarizeFailure(decoded, subject);
  Write(summary.line, decoded, quiet);
  return summary.exitCode;
}

int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error, bool quiet) {
  Write(PrintableText(step) + " failed", AccountServer::DecodeError(&error), quiet);
  return kExitFailure;
}

}  // namespace Cli
