// One request/response exchange with the account server: building requests with a
// text body, sending one and waiting for completion, and classifying the status.
#ifndef ACCOUNT_SERVER_CLIENT_REST_REQUEST_EXECUTION_H
#define ACCOUNT_SERVER_CLIENT_REST_REQUEST_EXECUTION_H

#include <memory>
#include <string>

#include "account_server/error.h"
#include "http/http_library.h"
#include "http/request.h"
#include "http_objects/client_instance.h"
#include "http_objects/simple_request.h"
#include "http_objects/std_map_headers.h"
#include "rest/redactor.h"

namespace AccountServer {

// A request of method to url with exactly headers and a body holding a copy of body.
std::unique_ptr<SimpleRequest> CreateStringRequest(const std::string& url, Http::Method method,
                                                   const HeaderMap& headers,
                                                   const std::string& body);
// The same, taking over the header map.
std::unique_ptr<SimpleRequest> CreateStringRequest(const std::string& url, Http::Method method,
                                                   HeaderMap&& headers, const std::string& body);

// A copy of source whose body borrows source's bytes: it must not outlive source.
std::unique_ptr<SimpleRequest> CopyRequest(const Http::Request& source);

// Sends request through session and blocks until the HTTP library completes it.
// Returns the completion's outcome, or the Common::Error the session threw instead
// of accepting the request; response holds what the exchange delivered (possibly
// nothing), whatever the outcome.
Common::Error SendAndWait(RequestSession& session, std::unique_ptr<Http::Request> request,
                          std::unique_ptr<Http::Response>& response);

// Success for a status from 200 to 299, otherwise the status error raised at tag.
// Its message shows what the call's redactor (RedactionScope) lets it show.
Common::Error CheckHttpError(const Common::LineTag& tag, const Http::Request& request,
                             const Http::Response* response);

// Sends request once, read through a BorrowedRequest (copied only when the
// session changes it), and classifies the outcome. response holds the
// exchange's response afterwards, or keeps what it held when sending or waiting
// failed. Failures come back as values, never as exceptions.
Common::Error ExecuteRequest(const Common::LineTag& tag, RequestSession& session,
                             const Http::Request& request,
                             std::unique_ptr<Http::Response>& response);

// The server's reason in an error answer: "error", else "reason", else "code";
// empty when the body is not a JSON object or none of them is text.
std::string GetErrorReason(const Http::Response* response);

// The status in decimal and, when the body is not empty, a line feed and what
// redactor lets a text show of it: its quote (QuoteAnswer), or its withheld size and
// the reason read from it.
std::string FormatResponse(const Http::Response& response,
                           const Redactor& redactor = RedactionScope::Current());

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_REQUEST_EXECUTION_H
