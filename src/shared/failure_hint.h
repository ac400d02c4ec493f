// The hints a failure's summary line may end with: what to check, where the chain
// shows a likely mistake of the caller's (a base URL with the library's own path, a
// server that is not running, a CA file that was not given).
#ifndef SHARED_FAILURE_HINT_H
#define SHARED_FAILURE_HINT_H

#include <string>
#include <vector>

#include "shared/failure_subject.h"

namespace Failure {

enum class Hint {
  kNone,
  kBaseUrlPath,    // a 404: the base URL may end in the path the library appends
  kServerRunning,  // the connection was refused
  kProxyRunning,   // the proxy's connection was refused
  kCaFile,         // the peer's certificate could not be verified
};

namespace Detail {

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The library appends /api/account_server/v2 to the base URL (/idp/token for
// token); a base URL that ends in a part of it names a path twice.
inline std::string BaseUrlPathHint(const Subject& subject) {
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

}  // namespace Detail

// The hint's words for subject, or "" where it does not apply to subject (a base
// URL without such a path, a CA file that was given).
inline std::string HintText(Hint hint, const Subject& subject) {
  switch (hint) {
    case Hint::kBaseUrlPath:
      return Detail::BaseUrlPathHint(subject);
    case Hint::kServerRunning:
      return "is the server running at " + subject.server + "?";
    case Hint::kProxyRunning:
      return "is the proxy running at " + subject.proxy + "?";
    case Hint::kCaFile:
      return subject.caFile ? std::string() : "is " + subject.caFileSetting + " needed?";
    case Hint::kNone:
      break;
  }
  return std::string();
}

}  // namespace Failure

#endif  // SHARED_FAILURE_HINT_H
