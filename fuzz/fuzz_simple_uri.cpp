// Fuzzes the URL parser of Http::SimpleUri with the input as URL text.
// Properties: every part is a substring of the input and sits where the parsing
// rules put it (the scheme before "://", the query after the first "?", a path from
// a "/", a host without ":" or "/"); digit-only ports read as their value; parts the
// parser never fills stay empty; a copy carries the parts; AppendQuery adds "&".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "http/simple_uri.h"

namespace {

using Fuzz::Check;

bool IsPartOf(const std::string& part, const std::string& text) {
  return part.empty() || text.find(part) != std::string::npos;
}

void CheckPort(const std::string& url, const Http::UriAuthority& authority,
               const std::string& scheme) {
  const size_t start = scheme.empty() ? 0 : scheme.size() + 3;
  const size_t slash = url.find('/', start);
  const size_t end = slash != std::string::npos ? slash : url.find('?');
  const size_t question = url.find('?');
  if (question != std::string::npos && question < end) return;  // the parser's own choice
  const size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon >= end) {
    Check(authority.port == 0, "no port without a colon in the authority");
    return;
  }
  const std::string digits =
      url.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return;
  }
  Check(authority.port == std::stoul(digits), "a digit-only port reads as its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  Http::SimpleUri uri(url);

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
  Check(authority.host.find_first_of(":/") == std::string::npos, "a host holds no : or /");
  Check(path.path.empty() || (path.path[0] == '/' && path.path.find('?') == std::string::npos),
        "a path starts with / and stops before ?");
  const size_t question = url.find('?');
  Check(query == (question == std::string::npos ? std::string() : url.substr(question + 1)),
        "the query is everything after the first ?");
  Check(authority.userName.empty() && authority.password.empty() && path.directory.empty() &&
            path.fileName.empty() && path.extension.empty() && path.parameters.empty() &&
            uri.GetFragment().empty(),
        "parts the parser never fills stay empty");
  CheckPort(url, authority, scheme);

  uri.SetFragment("f");
  Http::SimpleUri copy(static_cast<const Http::Uri&>(uri));
  const Http::UriAuthority copied = copy.GetAuthority();
  Check(copy.GetScheme() == scheme && copied.host == authority.host &&
            copied.port == authority.port && copy.GetPath().path == path.path &&
            copy.GetQuery() == query && copy.GetFragment().empty(),
        "a copy carries every part but the fragment");

  copy.AppendQuery("a=1");
  Check(copy.GetQuery() == (query.empty() ? "a=1" : query + "&a=1"), "AppendQuery joins with &");
  return 0;
}
