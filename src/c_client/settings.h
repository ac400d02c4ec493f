// asc_settings: its defaults, the versions of the struct this library reads, and the
// copy into Http::Client::Settings.
#ifndef SRC_C_CLIENT_SETTINGS_H
#define SRC_C_CLIENT_SETTINGS_H

#include "account_server/c_client.h"
#include "account_server/http_settings.h"

namespace AscC {

// Checks settings (size, version, texts) and copies it into out; null when it fits.
asc_error* ToHttpSettings(const asc_settings& settings, Http::Client::Settings& out);

}  // namespace AscC

#endif  // SRC_C_CLIENT_SETTINGS_H
