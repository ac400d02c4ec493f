// The HTTP status messages and the status error that a retry filter receives for
// a failed exchange that got a response.
#ifndef ACCOUNT_SERVER_CLIENT_REST_HTTP_STATUS_MESSAGES_H
#define ACCOUNT_SERVER_CLIENT_REST_HTTP_STATUS_MESSAGES_H

#include <cstdint>
#include <string>

#include "account_server/error.h"
#include "http/http_library.h"

namespace AccountServer {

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
