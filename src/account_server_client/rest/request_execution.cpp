// The exchange and the error its status becomes.
#include "rest/request_execution.h"

#include <json/json.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account_server/error_codes.h"
#include "errors/format_template.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "errors/utf.h"
#include "http_objects/block_chain_body.h"
#include "http_objects/borrowed_request.h"
#include "http_objects/format_request.h"
#include "http_objects/waiting_handler.h"
#include "rest/answer_quote.h"
#include "rest/http_status_messages.h"
#include "rest/json_answer.h"
#include "rest/json_glue.h"
#include "rest/redactor.h"
#include "sites.h"

namespace AccountServer {
namespace {

// Performs one exchange and turns its outcome into an error value. ExecuteRequest sends a borrowed
// view of the request through SendAndWait; a failure there is wrapped as kServerUnavailable, while
// a completed exchange goes to CheckHttpError, which judges the status. Request and response texts
// pass the thread's current redactor on their way into a message, so the call's RedactionScope has
// to be open while these functions run.
const char16_t kUnavailableTemplate[] = u"The account server is not available. Request: {0}";
const char16_t kNoResponseTemplate[] = u"No response for request: {0}";
const char16_t kFailedTemplate[] =
    u"The account server HTTP request failed. Request: {0}, response: {1}";
// A 407 comes from a proxy between us and the account server.
const char16_t kProxyTemplate[] =
    u"Proxy authentication required: the proxy refused the request. Request: {0}, response: {1}";

// Every text of a message passes the call's redactor before it is placed.
std::u16string MessageText(const std::string& text) {
  // Redaction comes before the conversion because the secret's forms are matched as bytes of the
  // original text.
  return Common::Utf8ToUtf16(RedactionScope::Current().Redact(text));
}

std::u16string RequestText(const Http::Request& request) {
  return MessageText(FormatRequest(request));
}

}  // namespace

std::unique_ptr<SimpleRequest> CreateStringRequest(const std::string& url, Http::Method method,
                                                   const HeaderMap& headers,
                                                   const std::string& body) {
  // The explicit copy is an rvalue and so selects the overload below; passing headers itself would
  // call this function again without end.
  return CreateStringRequest(url, method, HeaderMap(headers), body);
}

std::unique_ptr<SimpleRequest> CreateStringRequest(const std::string& url, Http::Method method,
                                                   HeaderMap&& headers, const std::string& body) {
  std::unique_ptr<Http::Body> content = std::make_unique<StringBody>(body);
  return std::make_unique<SimpleRequest>(url, method, std::move(headers), std::move(content));
}

std::unique_ptr<SimpleRequest> CopyRequest(const Http::Request& source) {
  return std::make_unique<SimpleRequest>(source);
}

Common::Error SendAndWait(RequestSession& session, std::unique_ptr<Http::Request> request,
                          std::unique_ptr<Http::Response>& response) {
  // The session gets this handler by reference, so it has to stay alive on this frame until Wait
  // returns.
  WaitingHandler handler;
  std::shared_ptr<Http::Async::Job> job;
  try {
    job = session.Send(request, response, handler);
  } catch (const Common::Error& refusal) {
    // A refused request returns here without reaching Wait, which is meant for a request the
    // session accepted.
    return refusal;
  }
  return handler.Wait();
}

Common::Error CheckHttpError(const Common::LineTag& tag, const Http::Request& request,
                             const Http::Response* response) {
  // Reached when the exchange completed without an error yet delivered no response.
  if (response == nullptr) {
    return Common::MakeError(tag, ErrorCodes::kNoResponse,
                             Common::FormatTemplate(kNoResponseTemplate, RequestText(request)));
  }
  const uint16_t status = response->GetStatusCode();
  // Narrowing to 16 bits makes statuses below 200 wrap to large values, so one comparison checks
  // both ends: 204 gives 4 and passes, 300 gives 100 and fails, 199 gives 65535 and fails.
  if (static_cast<uint16_t>(status - 200) <= 99) return Common::kSuccess;
  // The response text skips MessageText because FormatResponse already applies the current
  // redactor through its default argument.
  const std::u16string message = Common::FormatTemplate(
      status == 407 ? kProxyTemplate : kFailedTemplate,
      std::vector<std::u16string>{RequestText(request),
                                  Common::Utf8ToUtf16(FormatResponse(*response))});
  Common::Error error =
      Common::MakeError(tag, OperationStatusCode(status, *response), message, status);
  // For these two statuses the chain carries an access-denied record below the status error, so
  // both codes are present.
  if (status == 401 || status == 403) {
    error.SetCause(Common::MakeError(Sites::kAccessDeniedCause,
                                     AccountServer::ErrorCodes::kAccessDenied,
                                     u"Access to the file is denied."));
  }
  return error;
}

Common::Error ExecuteRequest(const Common::LineTag& tag, RequestSession& session,
                             const Http::Request& request,
                             std::unique_ptr<Http::Response>& response) {
  // Received aside, since SendAndWait may fill it even when it reports a failure.
  std::unique_ptr<Http::Response> received;
  const Common::Error failure =
      SendAndWait(session, std::make_unique<BorrowedRequest>(request), received);
  if (failure.IsFailure()) {
    Common::Error error =
        Common::MakeError(tag, ErrorCodes::kServerUnavailable,
                          Common::FormatTemplate(kUnavailableTemplate, RequestText(request)));
    // The transport failure stays in the chain as the cause, under the kServerUnavailable code
    // that the retry loop looks for by default.
    error.SetCause(failure);
    return error;
  }
  // Handed over before the status is judged, so that a caller also has the response of a failed
  // status; the retry filter's error is built from it.
  response = std::move(received);
  return CheckHttpError(tag, request, response.get());
}

// The response must not be null, as it is dereferenced unchecked. A body that is not JSON gives an
// empty reason.
std::string GetErrorReason(const Http::Response* response) {
  Json::Value root;
  // The message of a failure is not used: it need not quote the body.
  if (ReadJsonAnswer(*response, BodyInMessage::kWithhold, root).IsFailure()) {
    return std::string();
  }
  // An empty, missing or non-text member falls through to the next name: an empty "error" with
  // "reason" set to "denied" gives "denied". A numeric "code" is skipped, and a root that is not
  // an object fails all three reads.
  for (const char* name : {"error", "reason", "code"}) {
    std::string reason;
    if (ReadMemberText(root, name, reason) && !reason.empty()) return reason;
  }
  return std::string();
}

std::string FormatResponse(const Http::Response& response, const Redactor& redactor) {
  std::string text = std::to_string(static_cast<unsigned long long>(response.GetStatusCode()));
  const std::string_view content = ResponseBytes(response);
  if (content.empty()) return text;
  text += '\n';
  if (!redactor.WithholdsAnswers()) return text + QuoteAnswer(content, redactor);
  text += WithheldAnswer(content.size());
  const std::string reason = GetErrorReason(&response);
  // The reason is server text and may echo the secret, so it is quoted through the redactor too.
  if (!reason.empty()) text += " reason: " + QuoteAnswer(reason, redactor);
  return text;
}

}  // namespace AccountServer
