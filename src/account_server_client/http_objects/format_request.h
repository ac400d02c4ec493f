// The one-line text form of a request for diagnostics: method, absolute URL and
// protocol version, like an HTTP request line. No header, no body.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_FORMAT_REQUEST_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_FORMAT_REQUEST_H

#include <string>

#include "http/request.h"

namespace AccountServer {

// "GET abc://h:81/a/b?x=1 HTTP/1.1". Scheme and port appear only with a host;
// unknown method and version codes give "UNKNOWN" and "INVALID".
std::string FormatRequest(const Http::Request& request);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_FORMAT_REQUEST_H
