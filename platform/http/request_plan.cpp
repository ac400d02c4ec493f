// Reading and checking a request before it is handed to libcurl.
#include "request_plan.h"

#include "error_codes.h"
#include "header_name.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

// Turns a Request into the plain values an attempt needs: method word, version, URL and header
// lines in libcurl's form. MakeRequestPlan empties the plan, then checks the method, the host and
// the headers in that order and returns at the first failure. HeaderLineCollector writes straight
// into the plan during the visit, notes which special headers the request brings itself, and
// remembers a bad line until the visit ends.
constexpr uint32_t kSiteHigh = 0x03109A11;
constexpr uint32_t kSiteBase = 0x00020000;

// Indexed by the method code.
constexpr const char* kMethodNames[] = {
    "GET",     "HEAD",     "POST",      "PUT",  "DELETE", "MKCOL", "COPY",    "MOVE",
    "OPTIONS", "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK", "TRACE", "CONNECT", "PATCH"};
constexpr size_t kMethodCount = sizeof(kMethodNames) / sizeof(kMethodNames[0]);

bool HoldsLineBreakOrNul(const std::string& text) {
  // The length 3 is needed because the literal holds a NUL, at which a string built without a
  // length would stop.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Collects the header lines in libcurl's form; an empty value needs "Name;".
class HeaderLineCollector : public HeaderVisitor {
 public:
  explicit HeaderLineCollector(RequestPlan& plan) : plan_(plan) {}

  void OnHeader(const std::string& name, const std::string& value) override {
    if (HoldsLineBreakOrNul(name) || HoldsLineBreakOrNul(value)) invalid_ = true;
    plan_.hasUserAgent = plan_.hasUserAgent || EqualsIgnoringCase(name, "User-Agent");
    plan_.hasAccept = plan_.hasAccept || EqualsIgnoringCase(name, "Accept");
    plan_.hasExpect = plan_.hasExpect || EqualsIgnoringCase(name, "Expect");
    plan_.hasContentType = plan_.hasContentType || EqualsIgnoringCase(name, "Content-Type");
    // libcurl reads "Name:" with nothing behind it as an order to leave that header out, hence the
    // semicolon.
    plan_.headerLines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }

  bool Invalid() const { return invalid_; }

 private:
  RequestPlan& plan_;
  bool invalid_ = false;
};

}  // namespace

std::string BuildUrl(const Uri& uri) {
  UriAuthority authority = uri.GetAuthority();
  std::string host = authority.host;
  // An IPv6 address needs brackets to keep its colons apart from the port's: ::1 with port 8080
  // becomes [::1]:8080.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  std::string url = uri.GetScheme() + "://" + host;
  if (authority.port != 0) url += ":" + std::to_string(authority.port);
  url += uri.GetPath().path;
  std::string query = uri.GetQuery();
  if (!query.empty()) url += "?" + query;
  return url;
}

Common::Error MakeRequestPlan(const Request& request, RequestPlan& plan) {
  plan = RequestPlan();
  plan.code = request.GetMethod();
  size_t index = static_cast<size_t>(plan.code);
  if (index >= kMethodCount) {
    return MakeError(HTTP_HERE(), Code::kUnsupportedMethod, "The request method cannot be sent.");
  }
  plan.method = kMethodNames[index];
  plan.version = request.GetVersion();
  const Uri& uri = request.GetUri();
  // Built before the host check so that the error can show the URL.
  plan.url = BuildUrl(uri);
  if (uri.GetAuthority().host.empty()) {
    ErrorDetails details;
    details.message = "The request URL has no host.";
    details.url = plan.url;
    return MakeError(HTTP_HERE(), Code::kInvalidUrl, details);
  }
  HeaderLineCollector collector(plan);
  request.GetHeaders().Visit(collector);
  if (collector.Invalid()) {
    // The collected lines are dropped, so a plan that failed here hands on no header.
    plan.headerLines.clear();
    ErrorDetails details;
    details.message = "A request header holds a line break or a NUL character.";
    details.url = plan.url;
    return MakeError(HTTP_HERE(), Code::kInvalidHeader, details);
  }
  return Common::Error();
}

}  // namespace Library
}  // namespace Http
