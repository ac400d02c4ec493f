// The summary line, the readable error chain and the JSON failure on standard error.
#include "error_report.h"

#include <cstdio>
#include <string>

#include "exit_codes.h"
#include "result_output.h"
#include "secret_source.h"

namespace Cli {
namespace {

// Host and port of a checked URL.
std::string AuthorityOf(const std::string& url) {
  const size_t start = url.find("://");
  if (start == std::string::npos) return url;
  const size_t end = url.find('/', start + 3);
  return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

// The path of a checked URL, without trailing slashes.
std::string PathOf(const std::string& url) {
  // The search begins after "://", so the slashes of the scheme are not taken for the path.
  const size_t start = url.find("://");
  const size_t slash = url.find('/', start == std::string::npos ? 0 : start + 3);
  if (slash == std::string::npos) return std::string();
  std::string path = url.substr(slash);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

std::string HexCode(uint32_t code) {
  // The text needs 11 bytes: "0x", eight digits and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

// {"error":{"code":"0x...","message":...,"http_status":N|null,"exit_code":N,
//  "chain":[{"code":"0x...","message":...},...]}}
std::string JsonFailure(const FailureSummary& summary, const AccountServer::DecodedError& decoded,
                        bool withChain) {
  // Free text passes through JsonString, which also has to supply the quotes, as none are written
  // around it here. A status of 0 means that no HTTP status was found and is written as null.
  std::string text = "{\"error\":{\"code\":\"" + HexCode(summary.code) +
                     "\",\"message\":" + JsonString(summary.line) + ",\"http_status\":" +
                     (summary.httpStatus == 0 ? "null" : std::to_string(summary.httpStatus)) +
                     ",\"exit_code\":" + std::to_string(summary.exitCode);
  if (withChain) {
    text += ",\"chain\":[";
    for (size_t i = 0; i < decoded.records.size(); ++i) {
      text += std::string(i ? "," : "") + "{\"code\":\"" + HexCode(decoded.records[i].code) +
              "\",\"message\":" + JsonString(decoded.records[i].message) + "}";
    }
    text += "]";
  }
  return text + "}}\n";
}

// json takes precedence over verbose. quiet matters here only for JSON, where it drops the chain;
// the plain line is written regardless.
void Write(const FailureSummary& summary, const AccountServer::DecodedError& decoded,
           ReportStyle style) {
  std::string text;
  if (style.json) {
    text = JsonFailure(summary, decoded, !style.quiet);
  } else {
    text = "account-server-client: " + summary.line + "\n";
    if (style.verbose) text += AccountServer::FormatDecodedError(decoded);
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

// Needs an invocation with a sub-command, as command is dereferenced without a test.
FailureSubject SubjectOf(const Invocation& invocation) {
  FailureSubject subject;
  subject.command = invocation.command->name;
  const bool readsObject =
      subject.command == "tenant" || subject.command == "agent" || subject.command == "storage";
  // --id wins, so client-secret may be called with either name for the client. Otherwise the id
  // comes from --client-id or ASC_CLIENT_ID.
  subject.id = invocation.Has("--id")
                   ? invocation.Get("--id")
                   : OptionOrEnvironment(invocation, "--client-id", "ASC_CLIENT_ID");
  subject.object = (readsObject ? subject.command : std::string("client")) + " " + subject.id;
  const std::string baseUrl = OptionOrEnvironment(invocation, "--base-url", "ASC_BASE_URL");
  subject.server = AuthorityOf(baseUrl);
  subject.basePath = PathOf(baseUrl);
  // Left empty without --proxy; the summary takes an empty proxy to mean a direct connection.
  if (invocation.Has("--proxy")) subject.proxy = AuthorityOf(invocation.Get("--proxy"));
  subject.caFile = invocation.Has("--ca-file");
  return subject;
}

ReportStyle ReportStyleOf(const Invocation& invocation) {
  ReportStyle style;
  style.verbose = invocation.Has("--verbose");
  style.quiet = invocation.Has("--quiet");
  style.json = invocation.Has("--json");
  return style;
}

// The handle is only read, so the caller still owns it. The exit code returned is the one written
// into the JSON document.
int ReportFailure(const FailureSubject& subject, const AccountServer_Error& error,
                  ReportStyle style) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  const FailureSummary summary = SummarizeFailure(decoded, subject);
  Write(summary, decoded, style);
  return summary.exitCode;
}

int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error,
                           ReportStyle style) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  FailureSummary summary;
  summary.line = PrintableText(step) + " failed";
  // The line names the step rather than a cause, so the code is that of the chain's first record.
  // An empty chain leaves the summary's default code.
  if (!decoded.records.empty()) summary.code = decoded.records.front().code;
  Write(summary, decoded, style);
  return kExitFailure;
}

}  // namespace Cli
