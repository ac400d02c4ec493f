// The summary line, the readable error chain and the JSON failure on standard error.
#include "error_report.h"

#include <cstdio>
#include <string>

#include "exit_codes.h"
#include "result_output.h"
#include "secret_source.h"
#include "shared/failure_summary.h"

namespace Cli {
namespace {

using Failure::Summary;

std::string HexCode(uint32_t code) {
  // The text needs 11 bytes: "0x", eight digits and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

// {"error":{"code":"0x...","message":...,"http_status":N|null,"exit_code":N,
//  "chain":[{"code":"0x...","message":...},...]}}
std::string JsonFailure(const Summary& summary, const AccountServer::DecodedError& decoded,
                        bool withChain) {
  std::string text = "{\"error\":{\"code\":\"" + HexCode(summary.code) +
                     "\",\"message\":" + JsonString(summary.line) + ",\"http_status\":" +
                     (summary.httpStatus == 0 ? "null" : std::to_string(summary.httpStatus)) +
                     ",\"exit_code\":" + std::to_string(summary.kind);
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

void Write(const Summary& summary, const AccountServer::DecodedError& decoded, ReportStyle style) {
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

int ReportProgramFailure(const std::string& message, int exitCode, bool json) {
  std::string text;
  if (json) {
    text = "{\"error\":{\"code\":null,\"message\":" + JsonString(message) +
           ",\"http_status\":null,\"exit_code\":" + std::to_string(exitCode) + "}}\n";
  } else {
    text = "account-server-client: " + message + "\n";
    if (exitCode == kExitUsage) text += "Try 'account-server-client --help'.\n";
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  return exitCode;
}

Failure::Subject SubjectOf(const Invocation& invocation, const std::string& proxy) {
  const std::string command = invocation.command->name;
  const std::string id = invocation.Has("--id")
                             ? invocation.Get("--id")
                             : OptionOrEnvironment(invocation, "--client-id", "ASC_CLIENT_ID");
  const std::string baseUrl = OptionOrEnvironment(invocation, "--base-url", "ASC_BASE_URL");
  return Failure::MakeSubject(command, id, baseUrl, proxy, invocation.Has("--ca-file"));
}

ReportStyle ReportStyleOf(const Invocation& invocation) {
  ReportStyle style;
  style.verbose = invocation.Has("--verbose");
  style.quiet = invocation.Has("--quiet");
  style.json = invocation.Has("--json");
  return style;
}

int ReportFailure(const Failure::Subject& subject, const AccountServer_Error& error,
                  ReportStyle style) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  const Summary summary = Failure::Summarize(decoded, subject);
  Write(summary, decoded, style);
  return summary.kind;
}

int ReportLifecycleFailure(const std::string& step, const AccountServer_Error& error,
                           ReportStyle style) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(&error);
  Write(Failure::SummarizeLifecycle(decoded, step), decoded, style);
  return kExitFailure;
}

}  // namespace Cli
