// Character checks of the text settings.
#include "settings_check.h"

#include "error_codes.h"
#include "sites.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool HoldsLineBreakOrNul(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

Common::Error Refusal(const Common::LineTag& tag, uint32_t code, const char* message,
                      const std::string& url) {
  ErrorDetails details;
  details.message = message;
  details.url = url;
  return MakeError(tag, code, details);
}

}  // namespace

Common::Error CheckSettings(const EffectiveSettings& settings, const std::string& url) {
  if (HoldsLineBreakOrNul(settings.userAgent)) {
    return Refusal(Sites::kUserAgentLineBreak, Code::kInvalidHeader,
                   "The User-Agent setting holds a line break or a NUL character.", url);
  }
  // The proxy URL may carry credentials: its value is never quoted.
  if (HoldsLineBreakOrNul(settings.fixed.proxy)) {
    return Refusal(Sites::kProxyLineBreak, Code::kInvalidSetting,
                   "The proxy setting holds a line break or a NUL character.", url);
  }
  if (HoldsNul(settings.fixed.caFile)) {
    return Refusal(Sites::kCaFileNul, Code::kInvalidSetting,
                   "The CA file path holds a NUL character.", url);
  }
  if (HoldsNul(settings.fixed.clientCertFile)) {
    return Refusal(Sites::kCertFileNul, Code::kInvalidSetting,
                   "The client certificate file path holds a NUL character.", url);
  }
  if (HoldsNul(settings.fixed.clientKeyFile)) {
    return Refusal(Sites::kKeyFileNul, Code::kInvalidSetting,
                   "The client key file path holds a NUL character.", url);
  }
  return Common::Error();
}

// The rules of CheckSettings, on what a session that sets no text runs with, so that a
// new text setting is checked in one place only.
bool ClientTextPasses(const Client::Settings& client) {
  return !CheckSettings(MergeSettings(client, Client::SessionSettings()), std::string())
              .IsFailure();
}

bool SessionSetsNoText(const Client::SessionSettings& session) {
  return session.userAgent.empty() && session.proxy.empty() && session.caFile.empty() &&
         session.clientCertFile.empty() && session.clientKeyFile.empty();
}

}  // namespace Library
}  // namespace Http
