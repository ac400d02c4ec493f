// The base URL check: user information by the split every request URL gets, then the
// URL's shape, read from the text alone.
#include "api/base_url_check.h"

#include <algorithm>
#include <cctype>

#include "account_server/error_codes.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "http_objects/simple_uri.h"

namespace AccountServer {
namespace {

constexpr unsigned long kHighestPort = 65535;

bool IsControlOrSpace(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

// An address literal in brackets, with an optional zone ("%25eth0").
bool IsIpv6Literal(const std::string& text) {
  return text.find(':') != std::string::npos && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.' ||
                  c == '%' || c == '-' || c == '_' || c == '~';
         });
}

bool IsPort(const std::string& port) {
  return !port.empty() && port.size() <= 5 &&
         port.find_first_not_of("0123456789") == std::string::npos && std::stoul(port) >= 1 &&
         std::stoul(port) <= kHighestPort;
}

// Why "host[:port]" or "[v6][:port]" is not one, or null.
const char* AuthorityFault(const std::string& authority) {
  std::string host = authority;
  std::string port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos || !IsIpv6Literal(authority.substr(1, close - 1))) {
      return "has an IPv6 address that is not well-formed in brackets";
    }
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return "has something other than a port after ']'";
    hasPort = !rest.empty();
    port = hasPort ? rest.substr(1) : std::string();
    host.clear();
  } else {
    const size_t colon = authority.find(':');
    hasPort = colon != std::string::npos;
    host = authority.substr(0, colon);
    port = hasPort ? authority.substr(colon + 1) : std::string();
    if (host.empty()) return "has no host";
    if (host.find('\\') != std::string::npos) return "has a host with a character no host has";
  }
  if (hasPort && !IsPort(port)) return "has a port that is not a number from 1 to 65535";
  return nullptr;
}

// Why url is not an http:// or https:// URL with a host, or null when it is one.
const char* Fault(const std::string& url) {
  if (std::any_of(url.begin(), url.end(), IsControlOrSpace)) {
    return "holds a space or a control character";
  }
  const size_t schemeEnd = url.find("://");
  std::string scheme = schemeEnd == std::string::npos ? "" : url.substr(0, schemeEnd);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != "http" && scheme != "https") return "does not start with http:// or https://";
  if (url.find_first_of("?#") != std::string::npos) {
    return "holds a query or a fragment (\"?\" or \"#\")";
  }
  const size_t start = schemeEnd + 3;
  return AuthorityFault(url.substr(start, url.find('/', start) - start));
}

}  // namespace

Common::Error CheckBaseUrl(const Common::LineTag& tag, const std::string& baseUrl) {
  if (SimpleUri::UrlHasUserInfo(baseUrl)) {
    return Common::MakeError(
        tag, ErrorCodes::kBaseUrlHasUserInfo,
        "The base URL holds user information (a name or password before \"@\"); "
        "the request was not sent.");
  }
  const char* fault = Fault(baseUrl);
  if (fault == nullptr) return Common::kSuccess;
  const std::string message = std::string("The base URL ") + fault + "; the request was not sent.";
  return Common::MakeError(tag, ErrorCodes::kMalformedBaseUrl, message.c_str());
}

}  // namespace AccountServer
