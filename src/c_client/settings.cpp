// The settings struct of each header version, and its members' defaults, which are
// those of Http::Client::Settings.
#include "settings.h"

#include <cstddef>
#include <cstring>

#include "own_errors.h"
#include "text_arguments.h"

namespace AscC {
namespace {

// The size of the struct of each version, index = version. A new member raises
// ASC_SETTINGS_VERSION and adds the new size here; the older sizes stay readable.
constexpr size_t kVersionOneSize = sizeof(asc_settings);
// Entry 0 is a filler that lets the version serve directly as the index.
constexpr size_t kSizeOfVersion[] = {0, kVersionOneSize};
// Raising the version without adding a size stops the build here, which keeps the lookup in
// KnownLayout inside the table.
static_assert(sizeof(kSizeOfVersion) / sizeof(kSizeOfVersion[0]) == ASC_SETTINGS_VERSION + 1,
              "every settings version has its size");
// Holds only while client_key_file is the last member with no padding after it, so a member
// appended behind it breaks the build.
static_assert(offsetof(asc_settings, client_key_file) + sizeof(const char*) == kVersionOneSize,
              "a new member needs a new settings version");

bool KnownLayout(const asc_settings& settings) {
  // The range is tested first, and && stops there on failure, so an unknown version never indexes
  // the table.
  return settings.version >= 1 && settings.version <= ASC_SETTINGS_VERSION &&
         settings.struct_size == kSizeOfVersion[settings.version];
}

}  // namespace

asc_error* ToHttpSettings(const asc_settings& settings, Http::Client::Settings& out) {
  // Must precede the other reads: in a struct of another layout the members may lie elsewhere or
  // not exist.
  if (!KnownLayout(settings)) {
    return SettingsVersion(Sites::kInitialize, settings.struct_size, settings.version);
  }
  out.maxResponseBodyMiB = settings.max_response_body_mib;
  out.allowInsecureTls = settings.allow_insecure_tls != 0;
  out.connectTimeoutSeconds = settings.connect_timeout_seconds;
  out.connectionAttempts = settings.connection_attempts;
  out.poolSize = settings.pool_size;
  out.requestTimeoutSeconds = settings.request_timeout_seconds;
  // After the first bad text the later reads do nothing, so one check at the end is enough. With
  // an invalid proxy, caFile is already filled, userAgent is untouched and the error names
  // settings.proxy; out is therefore only usable when null is returned.
  TextArguments texts(Sites::kInitialize);
  texts.Read(settings.ca_file, "settings.ca_file", out.caFile);
  texts.Read(settings.proxy, "settings.proxy", out.proxy);
  texts.Read(settings.user_agent, "settings.user_agent", out.userAgent);
  texts.Read(settings.client_cert_file, "settings.client_cert_file", out.clientCertFile);
  texts.Read(settings.client_key_file, "settings.client_key_file", out.clientKeyFile);
  return texts.TakeFailure();
}

}  // namespace AscC

ASC_C_API void asc_settings_init(asc_settings* settings) {
  if (settings == nullptr) return;
  const Http::Client::Settings defaults;
  // Leaves the text pointers null, which ToHttpSettings reads as empty texts.
  std::memset(settings, 0, sizeof *settings);
  // Size and version are the pair KnownLayout compares, so hosts must leave both as set here.
  settings->struct_size = sizeof *settings;
  settings->version = ASC_SETTINGS_VERSION;
  settings->max_response_body_mib = defaults.maxResponseBodyMiB;
  settings->allow_insecure_tls = defaults.allowInsecureTls ? 1 : 0;
  settings->connect_timeout_seconds = defaults.connectTimeoutSeconds;
  settings->connection_attempts = defaults.connectionAttempts;
  settings->pool_size = defaults.poolSize;
  settings->request_timeout_seconds = defaults.requestTimeoutSeconds;
}
