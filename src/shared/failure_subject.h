// What a failed operation was about, as its one-line summary names it: the
// operation's word, the object, the server and the proxy of the base URL and proxy
// URL it was given. Header-only: account-server-client and the C interface make
// the same subject for the same call.
#ifndef SHARED_FAILURE_SUBJECT_H
#define SHARED_FAILURE_SUBJECT_H

#include <string>

namespace Failure {

struct Subject {
  std::string command;   // "tenant", "token", ...: account-server-client's sub-command
  std::string object;    // "tenant x", "client c"
  std::string id;        // the id alone, for sentences of their own
  std::string server;    // host and port of the base URL
  std::string basePath;  // the base URL's path, without trailing slashes
  std::string proxy;     // host and port of the proxy, empty without one
  bool caFile = false;   // a CA file was given
  // How the host names the CA file setting, for the hint that it may be needed.
  std::string caFileSetting = "--ca-file";
};

// Host and port of a URL, without any user information before '@'.
inline std::string AuthorityOf(const std::string& url) {
  const size_t schemeEnd = url.find("://");
  const size_t start = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
  const size_t end = url.find('/', start);
  std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  const size_t at = authority.rfind('@');
  return at == std::string::npos ? authority : authority.substr(at + 1);
}

// The path of a URL, without trailing slashes.
inline std::string PathOf(const std::string& url) {
  const size_t start = url.find("://");
  const size_t slash = url.find('/', start == std::string::npos ? 0 : start + 3);
  if (slash == std::string::npos) return std::string();
  std::string path = url.substr(slash);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// The subject of command (a sub-command's word) on id, sent to baseUrl through
// proxyUrl ("" for none).
inline Subject MakeSubject(const std::string& command, const std::string& id,
                           const std::string& baseUrl, const std::string& proxyUrl, bool caFile) {
  Subject subject;
  subject.command = command;
  subject.id = id;
  const bool readsObject = command == "tenant" || command == "agent" || command == "storage";
  subject.object = (readsObject ? command : std::string("client")) + " " + id;
  subject.server = AuthorityOf(baseUrl);
  subject.basePath = PathOf(baseUrl);
  if (!proxyUrl.empty()) subject.proxy = AuthorityOf(proxyUrl);
  subject.caFile = caFile;
  return subject;
}

}  // namespace Failure

#endif  // SHARED_FAILURE_SUBJECT_H
