/// \file
/// \brief The HTTP client settings the host passes to AccountServer_Client_Initialize(), and
/// the per-session settings the library passes to the HTTP library. The meaning of
/// every member is the HTTP library's; see docs/http-library.md. A value of 0 or an
/// empty text means "use the default".
#ifndef ACCOUNT_SERVER_HTTP_SETTINGS_H
#define ACCOUNT_SERVER_HTTP_SETTINGS_H

#include <cstdint>
#include <string>

#include "account_server/toolchain_check.h"

/// The HTTP library's interface, as far as a host sees it.
namespace Http {
/// The HTTP client's settings.
namespace Client {

/// The settings of AccountServer_Client_Initialize() (0 or empty: the default). The
/// library copies them; the host's record is not kept. asc_settings
/// (account_server/c_client.h) holds the same members for a C host.
struct Settings {
  uint16_t maxResponseBodyMiB = 0;    ///< 1: response body limit in MiB (0: 16 MiB)
  bool allowInsecureTls = false;      ///< 2: accept TLS peers without verification
  std::string caFile;                 ///< 3: CA bundle file (empty: system default)
  std::string proxy;                  ///< 4: proxy URL (empty: none)
  int32_t connectTimeoutSeconds = 0;  ///< 5: connect time-out (0: 10 s)
  int32_t connectionAttempts = 1;     ///< 6: attempts to connect (0: 1)
  int32_t poolSize = 64;              ///< 7: idle connections kept; the library always passes 64
  std::string userAgent;              ///< 8: default User-Agent (empty: libhttp's own)
  int32_t requestTimeoutSeconds = 0;  ///< 9: whole-exchange time-out (0: 60 s)
  std::string clientCertFile;         ///< 10: TLS client certificate file
  std::string clientKeyFile;          ///< 11: TLS client key file
};

/// Members 3 to 11 of Settings, in the same order; 0 or empty takes the client's value.
/// The library makes one for each operation; a host never passes it.
struct SessionSettings {
  std::string caFile;                 ///< as Settings::caFile
  std::string proxy;                  ///< as Settings::proxy
  int32_t connectTimeoutSeconds = 0;  ///< as Settings::connectTimeoutSeconds
  int32_t connectionAttempts = 0;     ///< as Settings::connectionAttempts
  int32_t poolSize = 0;               ///< as Settings::poolSize
  std::string userAgent;              ///< as Settings::userAgent
  int32_t requestTimeoutSeconds = 0;  ///< as Settings::requestTimeoutSeconds
  std::string clientCertFile;         ///< as Settings::clientCertFile
  std::string clientKeyFile;          ///< as Settings::clientKeyFile
};

}  // namespace Client
}  // namespace Http

#endif  // ACCOUNT_SERVER_HTTP_SETTINGS_H
