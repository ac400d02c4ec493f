// The request line of a request for diagnostics.
#include "http_objects/format_request.h"

#include "http_objects/string_stream.h"
#include "shared/method_names.h"

namespace AccountServer {
namespace {

const char* MethodText(Http::Method method) {
  const char* name = Http::MethodName(method);
  // The fallback matters because FormatRequest builds a std::string from this result, which must
  // not be null.
  return name != nullptr ? name : "UNKNOWN";
}

const char* VersionText(Http::Version version) {
  switch (version) {
    case Http::Version::Http10:
      return "1.0";
    case Http::Version::Http11:
      return "1.1";
    default:
      return "INVALID";
  }
}

// Scheme, host and port: empty without a host.
std::string LocationPrefix(const Http::Uri& uri) {
  const Http::UriAuthority authority = uri.GetAuthority();
  // A scheme or port without a host is dropped, so the line then shows the path right after the
  // method.
  if (authority.host.empty()) return std::string();
  BufferedStringStream<1024> stream;
  const std::string scheme = uri.GetScheme();
  if (!scheme.empty()) stream.Printf("%s://", scheme.c_str());
  stream.Printf("%s", authority.host.c_str());
  // Port 0 counts as unset and is left out; the cast matches %lu whatever the port's own type.
  if (authority.port != 0) stream.Printf(":%lu", static_cast<unsigned long>(authority.port));
  return stream.GetString();
}

}  // namespace

std::string FormatRequest(const Http::Request& request) {
  const Http::Uri& uri = request.GetUri();
  std::string line = MethodText(request.GetMethod());
  line += ' ';
  line += LocationPrefix(uri);
  line += uri.GetPath().path;
  const std::string query = uri.GetQuery();
  // The separator is added only with a query, so path "/a" and query "x=1" give "/a?x=1", while an
  // empty query leaves no bare "?". The fragment below works likewise.
  if (!query.empty()) line += "?" + query;
  const std::string fragment = uri.GetFragment();
  if (!fragment.empty()) line += "#" + fragment;
  line += " HTTP/";
  line += VersionText(request.GetVersion());
  return line;
}

}  // namespace AccountServer
