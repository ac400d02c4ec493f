// Choosing the proxy, and putting its credentials into its URL.
#include "proxy_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "input_checks.h"
#include "secret_source.h"
#include "shared/environment_proxy.h"

namespace Cli {
namespace {

constexpr const char* kProxyUserVariable = "ASC_PROXY_USER";
constexpr const char* kProxyUserFile = "--proxy-user-file";

bool IsControlOrSpace(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

// RFC 3986 user information: unreserved characters stay, every other byte is %XX.
std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    }
  }
  return out;
}

// "user:password" from --proxy-user-file or ASC_PROXY_USER; "" when neither is given.
std::string ReadProxyUser(const Invocation& invocation) {
  const char* variable = std::getenv(kProxyUserVariable);
  if (!invocation.Has(kProxyUserFile) && (variable == nullptr || *variable == '\0')) {
    return std::string();
  }
  return ReadSecret(invocation, kProxyUserFile, kProxyUserVariable);
}

}  // namespace

std::string WithProxyCredentials(const std::string& proxy, const std::string& userPassword) {
  const size_t schemeEnd = proxy.find("://");
  const size_t start = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
  const size_t end = std::min(proxy.find('/', start), proxy.size());
  const size_t at = proxy.rfind('@', end);
  const size_t hostStart = at == std::string::npos || at < start ? start : at + 1;
  const size_t colon = userPassword.find(':');
  std::string userInfo = PercentEncoded(userPassword.substr(0, colon));
  if (colon != std::string::npos) userInfo += ":" + PercentEncoded(userPassword.substr(colon + 1));
  return proxy.substr(0, start) + userInfo + "@" + proxy.substr(hostStart);
}

std::string ChooseProxy(const Invocation& invocation, const std::string& baseUrl) {
  std::string proxy;
  if (invocation.Has("--proxy")) {
    proxy = invocation.Get("--proxy");
    CheckHttpUrl("--proxy", proxy);
  } else if (!invocation.Has("--noproxy")) {
    proxy = EnvironmentProxy::ProxyFor(baseUrl, EnvironmentProxy::ReadEnvironment());
    if (std::any_of(proxy.begin(), proxy.end(), IsControlOrSpace)) {
      throw UsageError(
          "the proxy from the environment (http_proxy, https_proxy or ALL_PROXY) holds a "
          "space or a control character");
    }
  }
  const std::string userPassword = ReadProxyUser(invocation);
  if (proxy.empty() || userPassword.empty()) return proxy;
  return WithProxyCredentials(proxy, userPassword);
}

}  // namespace Cli
