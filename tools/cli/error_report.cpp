// The summary line and the readable error chain on standard error.
#include "error_report.h"

#include <cstdio>
#include <string>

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

// {"error":{"summary":...,"exit_code":N,"chain":[{"code":"0x...","message":...},...]}}
std::string JsonFailure(const std::string& line, int exitCode,
                        const AccountServer::DecodedError& decoded, bool withChain) {
  std::string text =
      "{\"error\":{\"summary\":" + JsonString(line) + ",\"exit_code\":" + std::to_string(exitCode);
  if (withChain) {
    text += ",\"chain\":[";
    for (size_t i = 0; i < decoded.records.size(); ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", decoded.records[i].code);
      text += std::string(i ? "," : "") + "{\"code\":\"" + code +
              "\",\"message\":" + JsonString(decoded.records[i].message) + "}";
    }
    text += "]";
  }
  return text + "}}\n";
}

void Write(const std::string& line, int exitCode, const AccountServer::DecodedError& decoded,
           ReportStyle style) {
  std::string text;
  if (style.json) {
    text = JsonFailure(line, exitCode, decoded, !style.quiet);
  } else {
    text = "account-server-client: " + line + "\n";
    if (!style.quiet) text += AccountServer::FormatDecodedError(decoded);
  }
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

ReportStyle ReportStyleOf(const Invocation& invocation) {
  ReportStyle style;
  style.quiet = invocation.Has("--quiet");
  style.json = invocation.Has("--json");
  return style;
}

int ReportFailure(const FailureSubject& subject, const AccountServer_Error& error,
                  ReportStyle style) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  const FailureSummary summary = SummarizeFailure(decoded, subject);
  Write(summary.line, summary.exitCode, decoded, style);
  return summary.exitCode;
}

int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error,
                           ReportStyle style) {
  Write(PrintableText(step) + " failed", kExitFailure, AccountServer::DecodeError(&error), style);
  return kExitFailure;
}

}  // namespace Cli
