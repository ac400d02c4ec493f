// asc_environment_proxy: the proxy the environment names for a URL, by the rules that
// account-server-client uses too (shared/environment_proxy.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "account_server/c_client.h"
#include "shared/environment_proxy.h"

ASC_C_API size_t asc_environment_proxy(const char* url, char* proxy, size_t capacity) {
  std::string chosen;
  try {
    if (url != nullptr) {
      chosen = EnvironmentProxy::ProxyFor(url, EnvironmentProxy::ReadEnvironment());
    }
  } catch (...) {
    chosen.clear();  // out of memory: no proxy is the answer that sends nothing wrong
  }
  if (proxy != nullptr && capacity != 0) {
    const size_t copied = std::min(chosen.size(), capacity - 1);
    std::memcpy(proxy, chosen.data(), copied);
    proxy[copied] = '\0';
  }
  return chosen.size();
}
