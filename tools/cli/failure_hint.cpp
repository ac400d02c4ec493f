// The words of each hint, and when they apply.
#include "failure_hint.h"

#include <vector>

namespace Cli {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The library appends /api/account_server/v2 to the base URL (/idp/token for
// token); a base URL that ends in a part of it names a path twice.
std::string BaseUrlPathHint(const FailureSubject& subject) {
  const bool token = subject.command == "token";
  const std::string appended = token ? "/idp/token" : "/api/account_server/v2";
  const std::vector<std::string> ends =
      token ? std::vector<std::string>{"/idp/token", "/idp"}
            : std::vector<std::string>{"/api/account_server/v2", "/api/account_server", "/api"};
  for (const std::string& end : ends) {
    if (EndsWith(subject.basePath, end)) {
      return "the base URL should not end in " + end + ": the library appends " + appended +
             " itself";
    }
  }
  return std::string();
}

}  // namespace

std::string HintText(Hint hint, const FailureSubject& subject) {
  switch (hint) {
    case Hint::kBaseUrlPath:
      return BaseUrlPathHint(subject);
    case Hint::kServerRunning:
      return "is the server running at " + subject.server + "?";
    case Hint::kProxyRunning:
      return "is the proxy running at " + subject.proxy + "?";
    case Hint::kCaFile:
      return subject.caFile ? std::string() : "is --ca-file needed?";
    case Hint::kNone:
      break;
  }
  return std::string();
}

}  // namespace Cli
