// The settings one exchange runs with: the session's members where they are set,
// else the client's, else libhttp's defaults.
#ifndef HTTP_EFFECTIVE_SETTINGS_H
#define HTTP_EFFECTIVE_SETTINGS_H

#include <cstdint>
#include <string>

#include "account_server/http_settings.h"

namespace Http {
namespace Library {

constexpr const char* kDefaultUserAgent = "libhttp/1.0";
constexpr uint16_t kDefaultBodyLimitMiB = 16;
constexpr int32_t kDefaultConnectTimeoutSeconds = 10;
constexpr int32_t kDefaultRequestTimeoutSeconds = 60;
constexpr int32_t kDefaultPoolSize = 64;

// The options a context's template handle keeps from one exchange to the next: it
// is set up again only when they differ from those it holds.
struct FixedOptions {
  uint64_t bodyLimitBytes = 0;
  bool allowInsecureTls = false;
  std::string caFile;
  std::string proxy;
  std::string clientCertFile;
  std::string clientKeyFile;
};

bool operator==(const FixedOptions& left, const FixedOptions& right);
inline bool operator!=(const FixedOptions& left, const FixedOptions& right) {
  return !(left == right);
}

struct EffectiveSettings {
  FixedOptions fixed;
  int32_t connectTimeoutSeconds = 0;
  int32_t connectionAttempts = 0;
  int32_t poolSize = 0;
  std::string userAgent;  // set per request: a request's own User-Agent replaces it
  int32_t requestTimeoutSeconds = 0;
  // Known to pass CheckSettings (the texts came unchanged from checked ones).
  bool checked = false;
};

// client.proxy is the client's current proxy (HTTP_Client_SetProxy included).
EffectiveSettings MergeSettings(const Client::Settings& client,
                                const Client::SessionSettings& session);
// The same into merged, every member set: no temporary to move and destroy.
void MergeSettings(const Client::Settings& client, const Client::SessionSettings& session,
                   EffectiveSettings& merged);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_EFFECTIVE_SETTINGS_H
