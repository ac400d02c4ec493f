// What libhttp sends for a request: method, URL, header lines and version, read
// from the request's interfaces and checked before anything goes on the wire.
#ifndef HTTP_REQUEST_PLAN_H
#define HTTP_REQUEST_PLAN_H

#include <string>
#include <string_view>

#include "http/http_library.h"

namespace Http {
namespace Library {

struct RequestPlan {
  std::string method;  // the request line's method word
  Method code = Method::Get;
  Version version = Version::Http11;
  std::string url;        // scheme://host[:port]path[?query]
  size_t originSize = 0;  // of url's scheme://host[:port], the connection's peer
  // "Name: value" lines in the request's order, each ended by a NUL: one block, so
  // that a request's headers cost one allocation.
  std::string headerLines;
  bool hasUserAgent = false;
  bool hasAccept = false;
  bool hasExpect = false;
  bool hasContentType = false;
};

// url's scheme://host[:port].
inline std::string_view Origin(const RequestPlan& plan) {
  return std::string_view(plan.url).substr(0, plan.originSize);
}

// scheme://host[:port]path[?query]; an IPv6 address is put in brackets.
std::string BuildUrl(const Uri& uri);
// The same with the authority already read from uri.
std::string BuildUrl(const Uri& uri, const UriAuthority& authority);
// The same, with the size of its scheme://host[:port] part.
std::string BuildUrl(const Uri& uri, const UriAuthority& authority, size_t& originSize);

// Fails with kUnsupportedMethod, kInvalidUrl (no host, user information, a host
// with characters no host has) or kInvalidHeader (CR, LF or NUL in a header name
// or value); nothing has been sent then.
Common::Error MakeRequestPlan(const Request& request, RequestPlan& plan);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_REQUEST_PLAN_H
