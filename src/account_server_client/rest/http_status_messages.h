// The two families of codes an HTTP status becomes: the operation's own, in the
// chain an operation returns, and the status error that a retry filter receives for
// a failed exchange that got a response (the .cpp file says why there are two).
#ifndef ACCOUNT_SERVER_CLIENT_REST_HTTP_STATUS_MESSAGES_H
#define ACCOUNT_SERVER_CLIENT_REST_HTTP_STATUS_MESSAGES_H

#include <cstdint>
#include <string>

#include "account_server/error.h"
#include "http/http_library.h"

namespace AccountServer {

// The operation's code for status: kBadRequest, kAccessDeniedStatus (401, 403),
// kNotFoundStatus, kClientAlreadyRegistered (409 with that reason in response),
// kServerUnavailable (502), else kHttpRequestFailed.
uint32_t OperationStatusCode(uint16_t status, const Http::Response& response);

// The code of the status error for status (0x0247xxxx).
uint32_t HttpStatusErrorCode(uint16_t status);

// "404 - Not Found: ...", or "<status> - Unknown HTTP Error" for a status not listed.
std::u16string HttpStatusMessage(uint16_t status);

// An HTTP response record with the status's code and message, the URL text as its
// "uri" and the status as its "status" parameter; its texts show what the call's
// redactor (RedactionScope) lets them show.
Common::Error MakeHttpStatusError(const std::string& url, const Http::Response& response);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_HTTP_STATUS_MESSAGES_H
