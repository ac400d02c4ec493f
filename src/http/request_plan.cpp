// Reading and checking a request before it is handed to libcurl.
#include "request_plan.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "error_codes.h"
#include "header_name.h"
#include "shared/method_names.h"
#include "sites.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

// Room for the header lines of most requests, so that the block grows at most rarely.
constexpr size_t kUsualHeaderBytes = 256;

// memchr scans a word at a time, a loop over the characters one by one.
bool HoldsLineBreakOrNul(std::string_view text) {
  const size_t size = text.size();
  return std::memchr(text.data(), '\n', size) != nullptr ||
         std::memchr(text.data(), '\r', size) != nullptr ||
         std::memchr(text.data(), '\0', size) != nullptr;
}

// name ": " value, or name ";" for an empty value, then the NUL that ends it.
void AppendHeaderLine(std::string& lines, const std::string& name, const std::string& value) {
  const char* separator = value.empty() ? ";" : ": ";
  const size_t separatorSize = value.empty() ? 1 : 2;
  const size_t at = lines.size();
  lines.resize(at + name.size() + separatorSize + value.size() + 1);
  char* out = &lines[at];
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  std::memcpy(out, separator, separatorSize);
  out += separatorSize;
  std::memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
}

// Collects the header lines in libcurl's form; an empty value needs "Name;".
class HeaderLineCollector : public HeaderVisitor {
 public:
  explicit HeaderLineCollector(RequestPlan& plan) : plan_(plan) {}

  void OnHeader(const std::string& name, const std::string& value) override {
    plan_.hasUserAgent = plan_.hasUserAgent || EqualsIgnoringCase(name, "User-Agent");
    plan_.hasAccept = plan_.hasAccept || EqualsIgnoringCase(name, "Accept");
    plan_.hasExpect = plan_.hasExpect || EqualsIgnoringCase(name, "Expect");
    plan_.hasContentType = plan_.hasContentType || EqualsIgnoringCase(name, "Content-Type");
    const size_t start = plan_.headerLines.size();
    AppendHeaderLine(plan_.headerLines, name, value);
    // The separator holds none of them, so one scan of the new line (without its
    // NUL) checks name and value together.
    const std::string_view line(plan_.headerLines.data() + start,
                                plan_.headerLines.size() - start - 1);
    if (HoldsLineBreakOrNul(line)) invalid_ = true;
  }

  bool Invalid() const { return invalid_; }

 private:
  RequestPlan& plan_;
  bool invalid_ = false;
};

// The characters that would end or split the authority in the URL handed to
// libcurl, or that no host name or address literal holds.
bool HoldsNonHostCharacter(const std::string& host) {
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '/' || c == '?' || c == '#' || c == '\\') {
      return true;
    }
  }
  return false;
}

// user:password@ would be sent (libcurl makes Basic credentials of it) or would
// hide which host is meant; the URL of the record leaves it out.
Common::Error CheckAuthority(const Uri& uri, const UriAuthority& authority) {
  const size_t at = authority.host.rfind('@');
  if (authority.userName.empty() && authority.password.empty() && at == std::string::npos) {
    if (!HoldsNonHostCharacter(authority.host)) return Common::Error();
    ErrorDetails details;
    details.message = "The request URL's host holds characters that no host name has.";
    details.url = BuildUrl(uri, authority);
    return MakeError(Sites::kHostNotAHostName, Code::kInvalidUrl, details);
  }
  UriAuthority withoutUser = authority;
  withoutUser.userName.clear();
  withoutUser.password.clear();
  if (at != std::string::npos) withoutUser.host.erase(0, at + 1);
  ErrorDetails details;
  details.message = "The request URL holds user information (a user name or password).";
  details.url = BuildUrl(uri, withoutUser);
  return MakeError(Sites::kUserInformation, Code::kInvalidUrl, details);
}

}  // namespace

std::string BuildUrl(const Uri& uri) { return BuildUrl(uri, uri.ViewAuthority()); }

std::string BuildUrl(const Uri& uri, const UriAuthority& authority) {
  size_t originSize = 0;
  return BuildUrl(uri, authority, originSize);
}

// The parts are read in place: the getters' copies would cost more than the URL.
std::string BuildUrl(const Uri& uri, const UriAuthority& authority, size_t& originSize) {
  const std::string& scheme = uri.ViewScheme();
  const std::string& path = uri.ViewPath().path;
  const std::string& query = uri.ViewQuery();
  const std::string& host = authority.host;
  const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
  std::string url;
  url.reserve(scheme.size() + host.size() + path.size() + query.size() + 16);
  url.append(scheme).append("://");
  if (bracket) url += '[';
  url += host;
  if (bracket) url += ']';
  if (authority.port != 0) {
    char digits[std::numeric_limits<uint32_t>::digits10 + 1];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), authority.port).ptr;
    url += ':';
    url.append(digits, static_cast<size_t>(end - digits));
  }
  originSize = url.size();
  url += path;
  if (!query.empty()) url.append(1, '?').append(query);
  return url;
}

Common::Error MakeRequestPlan(const Request& request, RequestPlan& plan) {
  plan = RequestPlan();
  plan.code = request.GetMethod();
  const char* method = MethodName(plan.code);
  if (method == nullptr) {
    return MakeError(Sites::kUnsupportedMethod, Code::kUnsupportedMethod,
                     "The request method cannot be sent.");
  }
  plan.method = method;
  plan.version = request.GetVersion();
  const Uri& uri = request.GetUri();
  const UriAuthority& authority = uri.ViewAuthority();
  Common::Error refused = CheckAuthority(uri, authority);
  if (refused.IsFailure()) return refused;
  plan.url = BuildUrl(uri, authority, plan.originSize);
  if (authority.host.empty()) {
    ErrorDetails details;
    details.message = "The request URL has no host.";
    details.url = plan.url;
    return MakeError(Sites::kNoHost, Code::kInvalidUrl, details);
  }
  plan.headerLines.reserve(kUsualHeaderBytes);
  HeaderLineCollector collector(plan);
  request.GetHeaders().Visit(collector);
  if (collector.Invalid()) {
    plan.headerLines.clear();
    ErrorDetails details;
    details.message = "A request header holds a line break or a NUL character.";
    details.url = plan.url;
    return MakeError(Sites::kInvalidHeader, Code::kInvalidHeader, details);
  }
  return Common::Error();
}

}  // namespace Library
}  // namespace Http
