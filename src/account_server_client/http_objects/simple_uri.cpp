// URL parsing into a SimpleUri, the URI copy and the do-nothing query object.
#include "http_objects/simple_uri.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

namespace AccountServer {
namespace {

// Like atoi (leading blanks, a sign, then digits; 0 without digits) but without
// its undefined overflow: values beyond the int range saturate.
uint32_t ParsePort(const std::string& text, size_t begin, size_t end) {
  size_t i = begin;
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// The first c in [begin, end), else end. memchr stops at end, where string::find
// would scan on to the text's end.
size_t Find(const std::string& text, char c, size_t begin, size_t end) {
  if (begin >= end) return end;
  const void* found = std::memchr(text.data() + begin, c, end - begin);
  return found == nullptr ? end
                          : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// After the last "@" of the authority: a host never holds one, so whatever comes
// before it is user information and must not be taken for the host.
// (memrchr over the authority alone: rfind would scan on to the text's start.)
size_t HostStart(const std::string& text, size_t begin, size_t end) {
  if (begin >= end) return begin;
  const void* at = memrchr(text.data() + begin, '@', end - begin);
  return at == nullptr ? begin
                       : static_cast<size_t>(static_cast<const char*>(at) - text.data()) + 1;
}

// The colons of an IPv6 literal ("[::1]") are not the port's.
size_t PortSearchStart(const std::string& text, size_t host, size_t end) {
  if (host >= end || text[host] != '[') return host;
  const size_t close = Find(text, ']', host, end);
  return close < end ? close : host;
}

// Where the authority and its neighbours lie in a URL text.
struct UrlBounds {
  size_t scheme = 0;  // the scheme's end, 0 when there is none
  size_t authority = 0;
  size_t slash = 0;
  size_t query = 0;
  size_t authorityEnd = 0;
  size_t host = 0;
};

UrlBounds FindBounds(const std::string& url) {
  UrlBounds b;
  const size_t end = url.size();
  b.query = Find(url, '?', 0, end);
  const size_t colon = Find(url, ':', 0, end);
  // A "://" inside the query makes no scheme.
  if (colon < b.query && colon + 3 < end && url[colon + 1] == '/' && url[colon + 2] == '/') {
    b.scheme = colon;
    b.authority = colon + 3;
  }
  b.slash = Find(url, '/', b.authority, end);
  b.authorityEnd = b.slash < b.query ? b.slash : b.query;
  b.host = HostStart(url, b.authority, b.authorityEnd);
  return b;
}

}  // namespace

bool SimpleUri::UrlHasUserInfo(const std::string& url) {
  if (url.empty()) return false;
  const UrlBounds b = FindBounds(url);
  return b.host != b.authority;
}

SimpleUri::SimpleUri(const std::string& url) {
  if (url.empty()) return;
  const size_t end = url.size();
  const UrlBounds b = FindBounds(url);
  // assign copies straight into the fields, without substr's temporaries.
  if (b.authority != 0) scheme_.assign(url, 0, b.scheme);
  userInfo_ = b.host != b.authority;
  const size_t portColon =
      Find(url, ':', PortSearchStart(url, b.host, b.authorityEnd), b.authorityEnd);
  authority_.host.assign(url, b.host, portColon - b.host);
  if (portColon < b.authorityEnd) {
    authority_.port = ParsePort(url, portColon + 1, b.authorityEnd);
  }
  if (b.slash < b.query) path_.path.assign(url, b.slash, b.query - b.slash);
  if (b.query != end) query_.assign(url, b.query + 1, std::string::npos);
}

// Another SimpleUri's fields are copied directly, without the getters' copies.
SimpleUri::SimpleUri(const Http::Uri& source) {
  if (const auto* same = dynamic_cast<const SimpleUri*>(&source)) {
    scheme_ = same->scheme_;
    authority_ = same->authority_;
    path_ = same->path_;
    query_ = same->query_;
    userInfo_ = same->userInfo_;
    return;
  }
  scheme_ = source.GetScheme();
  authority_ = source.GetAuthority();
  path_ = source.GetPath();
  query_ = source.GetQuery();
}

void SimpleUri::AppendQuery(const std::string& parameter) {
  if (!query_.empty()) query_ += '&';
  query_ += parameter;
}

void StdMapUriQuery::Add(const std::string&, const std::string&) {}
bool StdMapUriQuery::Get(const std::string&, std::string&) const { return false; }
void StdMapUriQuery::Remove(const std::string&) {}
bool StdMapUriQuery::Has(const std::string&) const { return false; }

}  // namespace AccountServer
