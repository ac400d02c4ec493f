// Encoding of caller-supplied values before they go into a request path or a form
// body, so that a value can never change the path, the query or the form fields.
#ifndef ACCOUNT_SERVER_CLIENT_REST_URL_ENCODING_H
#define ACCOUNT_SERVER_CLIENT_REST_URL_ENCODING_H

#include <string>

namespace AccountServer {

// One path segment: RFC 3986 unreserved bytes (ALPHA DIGIT - . _ ~) stay, every
// other byte becomes %XX (upper-case hex). A segment that is exactly "." or ".."
// has its dots encoded too, so it is never taken for a dot segment.
std::string EncodePathSegment(const std::string& value);

// One application/x-www-form-urlencoded value: unreserved bytes stay, a space
// becomes "+", every other byte becomes %XX.
std::string EncodeFormValue(const std::string& value);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_URL_ENCODING_H
