// Sorting a failure into its kind. The codes are the library's and libhttp's (see
// docs/error-format.md and docs/http-library.md); they are read from the chain only.
#include "failure_summary.h"

#include <cstdint>
#include <string_view>

#include "exit_codes.h"
#include "result_output.h"

namespace Cli {
namespace {

using AccountServer::DecodedError;
using AccountServer::ErrorRecordView;

// The library's codes.
constexpr uint32_t kNotFoundOrUnexpected = 0x00040011;
constexpr uint32_t kAccessDenied = 0x02950015;
constexpr uint32_t kNoResponse = 0x0295002B;
constexpr uint32_t kInvalidScope = 0x0295002C;
constexpr uint32_t kAlreadyRegistered = 0x0295002D;
constexpr uint32_t kNotFound = 0x0295002E;
constexpr uint32_t kNotJson = 0x02900001;
// libhttp's codes.
constexpr uint32_t kResponseTooLarge = 0x03100009;
constexpr uint32_t kTimedOut = 0x0310000A;
constexpr uint32_t kConnectFailed = 0x0310000B;
constexpr uint32_t kTlsFailed = 0x0310000C;
constexpr uint32_t kTransferFailed = 0x0310000D;
constexpr uint32_t kNotResent = 0x0310000F;
constexpr uint32_t kMalformedAnswer = 0x03100010;
// libcurl's codes in libhttp's "curlCode" parameter.
constexpr uint64_t kCurlProxyNotResolved = 5;
constexpr uint64_t kCurlHostNotResolved = 6;
constexpr uint64_t kCurlCannotConnect = 7;
// The library's sites of answers that are not as expected, as function and line.
constexpr std::string_view kAgentTypeFunction = "GetAgentInfo";
// Compared exactly together with the function: a record of GetAgentInfo with another line gets the
// general "not as expected" text instead.
constexpr uint64_t kAgentTypeLine = 391;
constexpr std::string_view kCapabilityFunction = "CheckStorageCapabilities";

// Returns the first match in chain order, or null. The pointer leads into error.records, so it is
// valid only while error is alive and unchanged.
const ErrorRecordView* FindCode(const DecodedError& error, uint32_t code) {
  for (const ErrorRecordView& record : error.records) {
    if (record.code == code) return &record;
  }
  return nullptr;
}

// The first HTTP status any record holds, 0 for none.
uint64_t HttpStatus(const DecodedError& error) {
  for (const ErrorRecordView& record : error.records) {
    for (const char* name : {"HttpStatus", "status"}) {
      const AccountServer::ErrorParameter* status = record.Find(name);
      if (status != nullptr && status->type == AccountServer::kNumberParameter) {
        return status->number;
      }
    }
  }
  return 0;
}

// A parameter that is missing or holds text gives 0, so callers need no null test but cannot tell
// it from a real 0.
uint64_t NumberOf(const ErrorRecordView& record, const char* name) {
  const AccountServer::ErrorParameter* parameter = record.Find(name);
  return parameter != nullptr && parameter->type == AccountServer::kNumberParameter
             ? parameter->number
             : 0;
}

// The counterpart of NumberOf: a missing parameter or a number gives the empty string.
std::string TextOf(const ErrorRecordView& record, const char* name) {
  const AccountServer::ErrorParameter* parameter = record.Find(name);
  return parameter != nullptr && parameter->type != AccountServer::kNumberParameter
             ? parameter->text
             : std::string();
}

// ": reason" when the transport record gives one.
std::string Reason(const ErrorRecordView& record) {
  const std::string reason = TextOf(record, "curlError");
  return reason.empty() ? std::string() : ": " + reason;
}

// WithStatus("tenant 7 not found", 404) gives "tenant 7 not found (HTTP 404)". Status 0 leaves the
// text alone, for failures recognised by their code only.
std::string WithStatus(const std::string& text, uint64_t status) {
  return status == 0 ? text : text + " (HTTP " + std::to_string(status) + ")";
}

// Status 500 is not among these: it is an answer with an error, not an unavailable server.
bool IsGatewayStatus(uint64_t status) { return status == 502 || status == 503 || status == 504; }

// A transport failure at the end of the chain, or a gateway that could not answer.
bool SummarizeUnavailable(const DecodedError& error, const FailureSubject& subject, uint64_t status,
                          FailureSummary& summary) {
  summary.exitCode = kExitUnavailable;
  const std::string& server = subject.server;
  if (const ErrorRecordView* connect = FindCode(error, kConnectFailed)) {
    switch (NumberOf(*connect, "curlCode")) {
      case kCurlHostNotResolved:
        summary.line = "cannot resolve the host of " + server;
        return true;
      case kCurlProxyNotResolved:
        summary.line = "cannot resolve the proxy's host";
        return true;
      case kCurlCannotConnect:
        summary.line = "cannot connect to " + server + ": connection refused";
        return true;
      default:
        summary.line = "cannot connect to " + server;
        return true;
    }
  }
  if (FindCode(error, kTimedOut) != nullptr) {
    summary.line = "no answer from " + server + " in time (time-out)";
    return true;
  }
  if (const ErrorRecordView* tls = FindCode(error, kTlsFailed)) {
    summary.line = "TLS with " + server + " failed" + Reason(*tls);
    return true;
  }
  if (FindCode(error, kNotResent) != nullptr) {
    summary.line = server +
                   " closed the connection after the request was sent, without an answer; "
                   "the request was not repeated";
    return true;
  }
  if (const ErrorRecordView* transfer = FindCode(error, kTransferFailed)) {
    summary.line = "the exchange with " + server + " failed" + Reason(*transfer);
    return true;
  }
  if (FindCode(error, kNoResponse) != nullptr) {
    summary.line = "no response from " + server;
    return true;
  }
  if (IsGatewayStatus(status)) {
    summary.line = WithStatus(server + " is unavailable", status);
    return true;
  }
  return false;
}

bool SummarizeUnexpected(const DecodedError& error, const FailureSubject& subject,
                         FailureSummary& summary) {
  summary.exitCode = kExitUnexpectedAnswer;
  if (FindCode(error, kNotJson) != nullptr) {
    summary.line = "the answer for " + subject.object + " is not JSON";
    return true;
  }
  if (FindCode(error, kResponseTooLarge) != nullptr) {
    summary.line = "the answer for " + subject.object + " is larger than the limit";
    return true;
  }
  if (FindCode(error, kMalformedAnswer) != nullptr) {
    summary.line = "the answer for " + subject.object + " is not well-formed HTTP";
    return true;
  }
  const ErrorRecordView& head = error.records.front();
  if (head.code != kNotFoundOrUnexpected) return false;
  if (head.Function() == kAgentTypeFunction && head.Line() == kAgentTypeLine) {
    summary.line = "client '" + subject.id + "' is not an agent";
  } else if (head.Function() == kCapabilityFunction) {
    summary.line = subject.object + " does not have the supported capability";
  } else {
    summary.line = "the answer for " + subject.object + " is not as expected";
  }
  return true;
}

FailureSummary SummarizeByStatus(const DecodedError& error, const FailureSubject& subject,
                                 uint64_t status) {
  if (FindCode(error, kAlreadyRegistered) != nullptr) {
    return {kExitConflict, WithStatus(subject.object + " is already registered", status)};
  }
  if (status == 409) return {kExitConflict, WithStatus(subject.object + ": conflict", status)};
  if (status == 401 || status == 403 || FindCode(error, kAccessDenied) != nullptr) {
    const char* what = status == 403 ? ": access denied" : ": the credentials were refused";
    return {kExitAccessDenied, WithStatus(subject.object + what, status)};
  }
  if (status == 404 || FindCode(error, kNotFound) != nullptr) {
    if (subject.command == "token") {
      return {kExitNotFound, WithStatus("no token endpoint at " + subject.server, status)};
    }
    return {kExitNotFound, WithStatus(subject.object + " not found", status)};
  }
  return {};
}

}  // namespace

FailureSummary SummarizeFailure(const DecodedError& error, const FailureSubject& subject) {
  FailureSummary summary;
  if (error.records.empty()) {
    summary.line = subject.command + " failed";
    return summary;
  }
  const uint64_t status = HttpStatus(error);
  summary = SummarizeByStatus(error, subject, status);
  if (summary.line.empty() && !SummarizeUnavailable(error, subject, status, summary) &&
      !SummarizeUnexpected(error, subject, summary)) {
    summary.exitCode = kExitFailure;
    if (FindCode(error, kInvalidScope) != nullptr) {
      summary.line = WithStatus("the token endpoint refused the scope", status);
    } else if (status != 0) {
      summary.line = WithStatus(subject.object + ": the server answered with an error", status);
    } else {
      summary.line = subject.command + " failed";
    }
  }
  summary.line = PrintableText(summary.line);
  return summary;
}

}  // namespace Cli
