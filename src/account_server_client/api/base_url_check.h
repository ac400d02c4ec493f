// The check of an operation's base URL before anything is built or sent from it.
#ifndef ACCOUNT_SERVER_CLIENT_API_BASE_URL_CHECK_H
#define ACCOUNT_SERVER_CLIENT_API_BASE_URL_CHECK_H

#include <cstdint>
#include <string>

#include "account_server/error.h"

namespace AccountServer {

// Success, or one record raised at tag:
// - kBaseUrlHasUserInfo when the base URL holds user information ("user@",
//   "user:password@"): the host it names is then not the one the request would go
//   to, and libcurl would send the user as Basic credentials;
// - kMalformedBaseUrl when it is no http:// or https:// URL with a host, an optional
//   port from 1 to 65535 and an optional path: libcurl would guess a scheme, send to
//   port 80, or fail as if the server were unreachable. The message says which rule.
// The message never quotes the URL, so no password reaches an error or a log line.
Common::Error CheckBaseUrl(const Common::LineTag& tag, const std::string& baseUrl);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_API_BASE_URL_CHECK_H
