// Fuzzes the URL parser of AccountServer::SimpleUri with the input as URL text.
// Properties: every part is a substring of the input and sits where the parsing
// rules put it (the scheme before "://", the query after the first "?", a path from
// a "/", a host after the authority's last "@", without "/" or "@", with ":" only
// inside a leading "[...]"); user information is flagged exactly when the
// authority holds an "@"; digit-only ports read as their value; parts the parser
// never fills stay empty; a copy carries the parts and the flag; AppendQuery adds
// "&".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "http_objects/simple_uri.h"

namespace {

using Fuzz::Check;

bool IsPartOf(const std::string& part, const std::string& text) {
  return part.empty() || text.find(part) != std::string::npos;
}

// The authority as the rules bound it: after the first ":" when "://" and more
// follow it before any "?" (the scheme may be empty), up to the first "/" after it
// or the first "?".
std::string AuthorityOf(const std::string& url) {
  const size_t colon = url.find(':');
  const bool hasScheme = colon != std::string::npos && colon < url.find('?') &&
                         url.compare(colon, 3, "://") == 0 && colon + 3 < url.size();
  const size_t start = hasScheme ? colon + 3 : 0;
  const size_t end = std::min(std::min(url.find('/', start), url.find('?')), url.size());
  return url.substr(start, end - start);
}

// A ":" in the host only inside a leading "[...]" (an IPv6 literal).
bool ColonsOnlyInBrackets(const std::string& host) {
  const size_t colon = host.find(':');
  if (colon == std::string::npos) return true;
  const size_t close = host.find(']');
  return host[0] == '[' && close != std::string::npos && host.find(':', close) == std::string::npos;
}

void CheckAuthority(const std::string& url, const AccountServer::SimpleUri& uri) {
  const std::string authority = AuthorityOf(url);
  const size_t at = authority.rfind('@');
  Check(uri.HasUserInfo() == (at != std::string::npos),
        "user information is flagged exactly when the authority holds an @");
  const std::string hostAndPort = at == std::string::npos ? authority : authority.substr(at + 1);
  const Http::UriAuthority parsed = uri.GetAuthority();
  Check(hostAndPort.compare(0, parsed.host.size(), parsed.host) == 0,
        "the host starts right after the user information");
  const size_t colon = parsed.host.size();
  if (colon == hostAndPort.size()) {
    Check(parsed.port == 0, "no port without a colon after the host");
    return;
  }
  Check(hostAndPort[colon] == ':', "the host ends at the port's colon");
  const std::string digits = hostAndPort.substr(colon + 1);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return;
  }
  Check(parsed.port == std::stoul(digits), "a digit-only port reads as its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  AccountServer::SimpleUri uri(url);

  const std::string scheme = uri.GetScheme();
  const Http::UriAuthority authority = uri.GetAuthority();
  const Http::UriPath path = uri.GetPath();
  const std::string query = uri.GetQuery();

  for (const std::string* part : {&scheme, &authority.host, &path.path, &query}) {
    Check(IsPartOf(*part, url), "every part is a substring of the URL");
  }
  if (!scheme.empty()) {
    Check(url.compare(0, scheme.size() + 3, scheme + "://") == 0 && url.size() > scheme.size() + 3,
          "a scheme is the text before a leading \"://\" that something follows");
  }
  Check(authority.host.find_first_of("/@") == std::string::npos, "a host holds no / or @");
  Check(ColonsOnlyInBrackets(authority.host), "a host holds : only inside a leading [...]");
  Check(path.path.empty() || (path.path[0] == '/' && path.path.find('?') == std::string::npos),
        "a path starts with / and stops before ?");
  const size_t question = url.find('?');
  Check(query == (question == std::string::npos ? std::string() : url.substr(question + 1)),
        "the query is everything after the first ?");
  Check(authority.userName.empty() && authority.password.empty() && path.directory.empty() &&
            path.fileName.empty() && path.extension.empty() && path.parameters.empty() &&
            uri.GetFragment().empty(),
        "parts the parser never fills stay empty");
  CheckAuthority(url, uri);

  uri.SetFragment("f");
  AccountServer::SimpleUri copy(static_cast<const Http::Uri&>(uri));
  const Http::UriAuthority copied = copy.GetAuthority();
  Check(copy.GetScheme() == scheme && copied.host == authority.host &&
            copied.port == authority.port && copy.GetPath().path == path.path &&
            copy.GetQuery() == query && copy.GetFragment().empty() &&
            copy.HasUserInfo() == uri.HasUserInfo(),
        "a copy carries every part and the user information flag, but not the fragment");

  copy.AppendQuery("a=1");
  Check(copy.GetQuery() == (query.empty() ? "a=1" : query + "&a=1"), "AppendQuery joins with &");
  return 0;
}
