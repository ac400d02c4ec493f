// What went wrong, in one line of words and as a kind, read from a decoded error
// chain: its codes, its HTTP status and the transport failure at its end. The one
// home of these rules: account-server-client prints the line and exits with the
// kind, the C interface hands both out (asc_error_message, and Python's str() of
// an exception). The codes are the library's and libhttp's (docs/error-format.md,
// docs/http-library.md), read from the chain only.
#ifndef SHARED_FAILURE_SUMMARY_H
#define SHARED_FAILURE_SUMMARY_H

#include <cstdint>
#include <string>
#include <string_view>

#include "account_server/error_codes.h"
#include "account_server/error_decoder.h"
#include "shared/failure_hint.h"
#include "shared/failure_subject.h"
#include "shared/printable_text.h"

namespace Failure {

// The kinds of failure; their numbers are account-server-client's exit codes and the
// C interface's asc_error_kind.
enum Kind : int {
  kOther = 1,             // any failure without a kind of its own
  kInvalidArgument = 2,   // refused before anything was sent: an empty id, a bad base URL
  kAccessDenied = 3,      // HTTP 401 or 403
  kNotFound = 4,          // HTTP 404
  kConflict = 5,          // HTTP 409
  kUnavailable = 6,       // cannot connect, time-out, TLS, 502, 503, 504
  kUnexpectedAnswer = 7,  // an answer that is not as expected
  kCancelled = 8,         // ended by a stop (account-server-client stops no call)
};

struct Summary {
  int kind = kOther;
  // One line without its line end, a hint after "; " where one helps, control
  // characters escaped.
  std::string line;
  uint32_t code = 0;        // of the record the line was decided from, else the head's
  uint64_t httpStatus = 0;  // 0: none in the chain
};

namespace Detail {

using AccountServer::DecodedError;
using AccountServer::ErrorRecordView;
namespace Codes = AccountServer::ErrorCodes;

// libhttp's codes.
constexpr uint32_t kResponseTooLarge = 0x03100009;
constexpr uint32_t kTimedOut = 0x0310000A;
constexpr uint32_t kConnectFailed = 0x0310000B;
constexpr uint32_t kTlsFailed = 0x0310000C;
constexpr uint32_t kTransferFailed = 0x0310000D;
constexpr uint32_t kNotResent = 0x0310000F;
constexpr uint32_t kMalformedAnswer = 0x03100010;
constexpr uint32_t kNotRunning = 0x03100003;
constexpr uint32_t kStopped = 0x03100004;
// libcurl's codes in libhttp's "curlCode" parameter.
constexpr uint64_t kCurlProxyNotResolved = 5;
constexpr uint64_t kCurlHostNotResolved = 6;
constexpr uint64_t kCurlCannotConnect = 7;
constexpr uint64_t kCurlPeerNotVerified = 60;
// The library's sites of answers that are not as expected, as function and line.
constexpr std::string_view kAgentTypeFunction = "GetAgentInfo";
constexpr uint64_t kAgentTypeLine = 391;
constexpr std::string_view kCapabilityFunction = "CheckStorageCapabilities";

// What a rule decided: the line before its hint, and the record it read.
struct Decision {
  int kind = kOther;
  std::string line;
  const ErrorRecordView* record = nullptr;  // null: the head record
  Hint hint = Hint::kNone;
};

// The first HTTP status any record holds, and that record.
struct Status {
  uint64_t number = 0;
  const ErrorRecordView* record = nullptr;
};

inline const ErrorRecordView* FindCode(const DecodedError& error, uint32_t code) {
  for (const ErrorRecordView& record : error.records) {
    if (record.code == code) return &record;
  }
  return nullptr;
}

inline Status FindStatus(const DecodedError& error) {
  for (const ErrorRecordView& record : error.records) {
    for (const char* name : {"HttpStatus", "status"}) {
      const AccountServer::ErrorParameter* status = record.Find(name);
      if (status != nullptr && status->type == AccountServer::kNumberParameter) {
        return {status->number, &record};
      }
    }
  }
  return {};
}

inline uint64_t NumberOf(const ErrorRecordView& record, const char* name) {
  const AccountServer::ErrorParameter* parameter = record.Find(name);
  return parameter != nullptr && parameter->type == AccountServer::kNumberParameter
             ? parameter->number
             : 0;
}

inline std::string TextOf(const ErrorRecordView& record, const char* name) {
  const AccountServer::ErrorParameter* parameter = record.Find(name);
  return parameter != nullptr && parameter->type != AccountServer::kNumberParameter
             ? parameter->text
             : std::string();
}

// ": reason" when the transport record gives one.
inline std::string Reason(const ErrorRecordView& record) {
  const std::string reason = TextOf(record, "curlError");
  return reason.empty() ? std::string() : ": " + reason;
}

inline std::string WithStatus(const std::string& text, uint64_t status) {
  return status == 0 ? text : text + " (HTTP " + std::to_string(status) + ")";
}

inline bool IsGatewayStatus(uint64_t status) {
  return status == 502 || status == 503 || status == 504;
}

// With a proxy every connection goes to the proxy, so a refused one is the proxy's.
inline Decision ConnectFailure(const ErrorRecordView& connect, const Subject& subject) {
  Decision decision{kUnavailable, "", &connect};
  const bool viaProxy = !subject.proxy.empty();
  const std::string peer = viaProxy ? "the proxy " + subject.proxy : subject.server;
  switch (NumberOf(connect, "curlCode")) {
    case kCurlHostNotResolved:
      decision.line = "cannot resolve the host of " + subject.server;
      break;
    case kCurlProxyNotResolved:
      decision.line = "cannot resolve the proxy's host";
      break;
    case kCurlCannotConnect:
      decision.line = "cannot connect to " + peer + ": connection refused";
      decision.hint = viaProxy ? Hint::kProxyRunning : Hint::kServerRunning;
      break;
    default:
      decision.line = "cannot connect to " + peer;
      break;
  }
  return decision;
}

// libcurl's words for a time-out before the name was resolved (the same on 7.88 and 8.x);
// where they ever differ, the failure reads as any other time-out.
inline bool TimedOutResolving(const ErrorRecordView& timedOut) {
  return TextOf(timedOut, "curlError").rfind("Resolving timed out", 0) == 0;
}

inline Decision TimeOut(const ErrorRecordView& timedOut, const Subject& subject) {
  if (!TimedOutResolving(timedOut)) {
    return {kUnavailable, "no answer from " + subject.server + " in time (time-out)", &timedOut};
  }
  // With a proxy, the proxy's name is the only one resolved here.
  const std::string name =
      subject.proxy.empty() ? "the host of " + subject.server : "the proxy's host";
  return {kUnavailable, "cannot resolve " + name + ": no answer from the resolver in time",
          &timedOut};
}

// A transport failure at the end of the chain, or a gateway that could not answer.
inline bool SummarizeUnavailable(const DecodedError& error, const Subject& subject, Status status,
                                 Decision& decision) {
  const std::string& server = subject.server;
  const ErrorRecordView* record = nullptr;
  if ((record = FindCode(error, kConnectFailed)) != nullptr) {
    decision = ConnectFailure(*record, subject);
  } else if ((record = FindCode(error, kTimedOut)) != nullptr) {
    decision = TimeOut(*record, subject);
  } else if ((record = FindCode(error, kTlsFailed)) != nullptr) {
    const bool unverified = NumberOf(*record, "curlCode") == kCurlPeerNotVerified;
    decision = {kUnavailable, "TLS with " + server + " failed" + Reason(*record), record,
                unverified ? Hint::kCaFile : Hint::kNone};
  } else if ((record = FindCode(error, kNotResent)) != nullptr) {
    decision = {kUnavailable,
                server +
                    " closed the connection after the request was sent, without an answer; "
                    "the request was not repeated",
                record};
  } else if ((record = FindCode(error, kTransferFailed)) != nullptr) {
    decision = {kUnavailable, "the exchange with " + server + " failed" + Reason(*record), record};
  } else if ((record = FindCode(error, Codes::kNoResponse)) != nullptr) {
    decision = {kUnavailable, "no response from " + server, record};
  } else if (IsGatewayStatus(status.number)) {
    decision = {kUnavailable, WithStatus(server + " is unavailable", status.number), status.record};
  } else {
    return false;
  }
  return true;
}

inline bool SummarizeUnexpected(const DecodedError& error, const Subject& subject,
                                Decision& decision) {
  const std::string& object = subject.object;
  const ErrorRecordView* record = nullptr;
  if ((record = FindCode(error, Codes::kResponseNotJson)) != nullptr) {
    decision = {kUnexpectedAnswer, "the answer for " + object + " is not JSON", record};
  } else if ((record = FindCode(error, kResponseTooLarge)) != nullptr) {
    decision = {kUnexpectedAnswer, "the answer for " + object + " is larger than the limit",
                record};
  } else if ((record = FindCode(error, kMalformedAnswer)) != nullptr) {
    decision = {kUnexpectedAnswer, "the answer for " + object + " is not well-formed HTTP", record};
  } else if (const ErrorRecordView& head = error.records.front();
             head.code != Codes::kNotFoundOrUnexpected) {
    return false;
  } else if (head.Function() == kAgentTypeFunction && head.Line() == kAgentTypeLine) {
    decision = {kUnexpectedAnswer, "client " + subject.id + " is not an agent"};
  } else if (head.Function() == kCapabilityFunction) {
    decision = {kUnexpectedAnswer, object + " does not have the supported capability"};
  } else {
    decision = {kUnexpectedAnswer, "the answer for " + object + " is not as expected"};
  }
  return true;
}

// The library's refusals of its arguments, made before anything is sent: their
// message says which argument and why.
inline bool SummarizeRefusal(const DecodedError& error, Decision& decision) {
  const ErrorRecordView& head = error.records.front();
  if (head.code != Codes::kEmptyId && head.code != Codes::kMalformedBaseUrl &&
      head.code != Codes::kBaseUrlHasUserInfo) {
    return false;
  }
  decision = {kInvalidArgument, head.message};
  return true;
}

// "Invalid scope: {scope}", the message of the library's record.
inline std::string RefusedScope(const ErrorRecordView& record) {
  constexpr std::string_view kPrefix = "Invalid scope: ";
  return record.message.compare(0, kPrefix.size(), kPrefix) == 0
             ? record.message.substr(kPrefix.size())
             : std::string();
}

// The record of code, else the one holding the status.
inline const ErrorRecordView* CodeOrStatus(const DecodedError& error, uint32_t code,
                                           Status status) {
  const ErrorRecordView* record = FindCode(error, code);
  return record != nullptr ? record : status.record;
}

inline bool SummarizeByStatus(const DecodedError& error, const Subject& subject, Status status,
                              Decision& decision) {
  const uint64_t number = status.number;
  const std::string& object = subject.object;
  if (const ErrorRecordView* registered = FindCode(error, Codes::kClientAlreadyRegistered)) {
    decision = {kConflict, WithStatus(object + " is already registered", number), registered};
  } else if (number == 409) {
    decision = {kConflict, WithStatus(object + ": conflict", number), status.record};
  } else if (number == 401 || number == 403 ||
             FindCode(error, Codes::kAccessDeniedStatus) != nullptr) {
    const char* what = number == 403 ? ": access denied" : ": the credentials were refused";
    decision = {kAccessDenied, WithStatus(object + what, number),
                CodeOrStatus(error, Codes::kAccessDeniedStatus, status)};
  } else if (number == 404 || FindCode(error, Codes::kNotFoundStatus) != nullptr) {
    const std::string what = subject.command == "token" ? "no token endpoint at " + subject.server
                                                        : object + " not found";
    decision = {kNotFound, WithStatus(what, number),
                CodeOrStatus(error, Codes::kNotFoundStatus, status), Hint::kBaseUrlPath};
  } else {
    return false;
  }
  return true;
}

}  // namespace Detail

// Whether a stop ended the call while it ran (its exchange or its retry pause), or the
// call was refused since the client was stopped. A stop's own "not running" is no
// call's failure. account-server-client never meets it: it stops no call.
inline bool IsCancelled(const AccountServer::DecodedError& error) {
  return Detail::FindCode(error, Detail::kStopped) != nullptr ||
         (Detail::FindCode(error, Detail::kNotRunning) != nullptr &&
          Detail::FindCode(error, Detail::Codes::kServerUnavailable) != nullptr);
}

namespace Detail {

inline Decision Decide(const DecodedError& error, const Subject& subject, Status status) {
  Decision decision;
  if (SummarizeRefusal(error, decision)) return decision;
  if (IsCancelled(error)) {
    return {kCancelled, subject.object + ": cancelled, the client was stopped"};
  }
  if (SummarizeByStatus(error, subject, status, decision) ||
      SummarizeUnavailable(error, subject, status, decision) ||
      SummarizeUnexpected(error, subject, decision)) {
    return decision;
  }
  if (const ErrorRecordView* scope = FindCode(error, Codes::kInvalidScope)) {
    const std::string scopes = RefusedScope(*scope);
    const std::string what = scopes.empty() ? "the scope" : "the scope " + scopes;
    return {kOther, WithStatus("the token endpoint refused " + what, status.number), scope};
  }
  if (status.number != 0) {
    return {kOther,
            WithStatus(subject.object + ": the server answered with an error", status.number),
            status.record};
  }
  return {kOther, subject.command + " failed"};
}

}  // namespace Detail

// The summary of a failed operation on subject.
inline Summary Summarize(const AccountServer::DecodedError& error, const Subject& subject) {
  Summary summary;
  if (error.records.empty()) {
    summary.line = Text::PrintableText(subject.command + " failed");
    return summary;
  }
  const Detail::Status status = Detail::FindStatus(error);
  const Detail::Decision decision = Detail::Decide(error, subject, status);
  const std::string hint = HintText(decision.hint, subject);
  summary.kind = decision.kind;
  summary.line = Text::PrintableText(hint.empty() ? decision.line : decision.line + "; " + hint);
  summary.code = (decision.record != nullptr ? *decision.record : error.records.front()).code;
  summary.httpStatus = status.number;
  return summary;
}

// The summary of a failure to start or stop the client; step names it ("starting
// the client").
inline Summary SummarizeLifecycle(const AccountServer::DecodedError& error,
                                  const std::string& step) {
  Summary summary;
  summary.line = Text::PrintableText(step) + " failed";
  if (!error.records.empty()) summary.code = error.records.front().code;
  return summary;
}

}  // namespace Failure

#endif  // SHARED_FAILURE_SUMMARY_H
