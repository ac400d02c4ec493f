// The list of the text settings and their character checks.
#include "settings_check.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "error_codes.h"
#include "sites.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

constexpr std::string_view kLineBreakOrNul("\r\n\0", 3);
constexpr std::string_view kNul("\0", 1);

// One text setting: where the settings of an exchange and of a session hold it, the
// bytes it may not hold and its refusal.
struct TextSetting {
  const std::string& (*effective)(const EffectiveSettings&);
  std::string Client::SessionSettings::*session;
  std::string_view refusedBytes;
  Common::LineTag tag;
  uint32_t code;
  const char* message;
};

// Checked in this order: the first that holds a refused byte fails the request.
constexpr TextSetting kTextSettings[] = {
    {[](const EffectiveSettings& s) -> const std::string& { return s.userAgent; },
     &Client::SessionSettings::userAgent, kLineBreakOrNul, Sites::kUserAgentLineBreak,
     Code::kInvalidHeader, "The User-Agent setting holds a line break or a NUL character."},
    // The proxy URL may carry credentials: its value is never quoted.
    {[](const EffectiveSettings& s) -> const std::string& { return s.fixed.proxy; },
     &Client::SessionSettings::proxy, kLineBreakOrNul, Sites::kProxyLineBreak,
     Code::kInvalidSetting, "The proxy setting holds a line break or a NUL character."},
    {[](const EffectiveSettings& s) -> const std::string& { return s.fixed.caFile; },
     &Client::SessionSettings::caFile, kNul, Sites::kCaFileNul, Code::kInvalidSetting,
     "The CA file path holds a NUL character."},
    {[](const EffectiveSettings& s) -> const std::string& { return s.fixed.clientCertFile; },
     &Client::SessionSettings::clientCertFile, kNul, Sites::kCertFileNul, Code::kInvalidSetting,
     "The client certificate file path holds a NUL character."},
    {[](const EffectiveSettings& s) -> const std::string& { return s.fixed.clientKeyFile; },
     &Client::SessionSettings::clientKeyFile, kNul, Sites::kKeyFileNul, Code::kInvalidSetting,
     "The client key file path holds a NUL character."},
};

Common::Error Refusal(const TextSetting& text, const std::string& url) {
  ErrorDetails details;
  details.message = text.message;
  details.url = url;
  return MakeError(text.tag, text.code, details);
}

}  // namespace

Common::Error CheckSettings(const EffectiveSettings& settings, const std::string& url) {
  for (const TextSetting& text : kTextSettings) {
    const std::string_view value = text.effective(settings);
    if (value.find_first_of(text.refusedBytes) != std::string_view::npos) {
      return Refusal(text, url);
    }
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
  return std::all_of(
      std::begin(kTextSettings), std::end(kTextSettings),
      [&session](const TextSetting& text) { return (session.*text.session).empty(); });
}

}  // namespace Library
}  // namespace Http
