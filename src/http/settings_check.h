// The settings that become protocol text or reach libcurl as C strings are
// refused before every request that carries them, since the client's may change
// at run time (HTTP_Client_SetProxy) and a session's are merged in per request: a line break
// would add a header line, and a NUL would cut the value short without a word.
#ifndef HTTP_SETTINGS_CHECK_H
#define HTTP_SETTINGS_CHECK_H

#include <string>

#include "account_server/error.h"
#include "effective_settings.h"

namespace Http {
namespace Library {

// Fails with kInvalidHeader (User-Agent with CR, LF or NUL) or kInvalidSetting
// (proxy URL with CR, LF or NUL; CA, certificate or key file path with NUL); the
// error names the setting, never its value. url is the request's, for the record.
Common::Error CheckSettings(const EffectiveSettings& settings, const std::string& url);

// Whether settings merged from client and a session that sets no text would pass
// CheckSettings: checked once per client settings value instead of per request.
bool ClientTextPasses(const Client::Settings& client);
bool SessionSetsNoText(const Client::SessionSettings& session);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_SETTINGS_CHECK_H
