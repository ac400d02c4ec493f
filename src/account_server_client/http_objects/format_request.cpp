// The request line of a request for diagnostics.
#include "http_objects/format_request.h"

#include "http_objects/string_stream.h"
#include "shared/method_names.h"

namespace Http {
namespace {

const char* MethodText(Method method) {
  const char* name = MethodName(method);
  return name != nullptr ? name : "UNKNOWN";
}

const char* VersionText(Version version) {
  switch (version) {
    case Version::Http10:
      return "1.0";
    case Version::Http11:
      return "1.1";
    default:
      return "INVALID";
  }
}

// Scheme, host and port: empty without a host.
std::string LocationPrefix(const Uri& uri) {
  const UriAuthority authority = uri.GetAuthority();
  if (authority.host.empty()) return std::string();
  BufferedStringStream<1024> stream;
  const std::string scheme = uri.GetScheme();
  if (!scheme.empty()) stream.Printf("%s://", scheme.c_str());
  stream.Printf("%s", authority.host.c_str());
  if (authority.port != 0) stream.Printf(":%lu", static_cast<unsigned long>(authority.port));
  return stream.GetString();
}

}  // namespace

std::string FormatRequest(const Request& request) {
  const Uri& uri = request.GetUri();
  std::string line = MethodText(request.GetMethod());
  line += ' ';
  line += LocationPrefix(uri);
  line += uri.GetPath().path;
  const std::string query = uri.GetQuery();
  if (!query.empty()) line += "?" + query;
  const std::string fragment = uri.GetFragment();
  if (!fragment.empty()) line += "#" + fragment;
  line += " HTTP/";
  line += VersionText(request.GetVersion());
  return line;
}

}  // namespace Http
