// The base URL check: the URL is split as every request URL is, without the fields.
#include "api/base_url_check.h"

#include "account_server/error_codes.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "http_objects/simple_uri.h"

namespace AccountServer {

Common::Error CheckBaseUrl(const Common::LineTag& tag, const std::string& baseUrl) {
  if (!SimpleUri::UrlHasUserInfo(baseUrl)) return Common::kSuccess;
  return Common::MakeError(tag, ErrorCodes::kBaseUrlHasUserInfo,
                           "The base URL holds user information (a name or password before \"@\"); "
                           "the request was not sent.");
}

}  // namespace AccountServer
