// Parsing VELMORA_SAFE_ASSERT values.
#include "diagnostics/assertion_mode.h"

#include <cstdlib>
#include <cstring>

namespace Common {
namespace AssertionMode {
namespace {

// The token copy is bounded, as the handler works with fixed buffers.
constexpr size_t kTokenCopySize = 128;

// Tokens match whole and case-sensitively, so "Log" is unknown. 0 can stand for unknown because no
// entry has an empty bit.
uint32_t TokenBit(const char* token) {
  static constexpr struct {
    const char* name;
    uint32_t bit;
  } kTokens[] = {{"break", kBreak},   {"debug", kDebug}, {"log", kLog},    {"event", kEvent},
                 {"msgbox", kMsgBox}, {"abort", kAbort}, {"stack", kStack}};
  for (const auto& entry : kTokens) {
    if (std::strcmp(token, entry.name) == 0) return entry.bit;
  }
  return 0;
}

bool ParseNumber(const char* value, Parsed* parsed) {
  const bool prefixed = std::strstr(value, "0x") != nullptr || std::strstr(value, "0X") != nullptr;
  const char* digits = prefixed ? value + 2 : value;
  char* end = nullptr;
  const long number = std::strtol(digits, &end, 16);
  // Text left after the digits means tokens: "debug" reads as hex "deb" and stops at "u". Zero is
  // refused too, so "0" goes on to ParseTokens, where it is an unknown token and gives kOff.
  if (*end != 0 || number == 0) return false;
  parsed->mode = static_cast<uint32_t>(number);
  parsed->readsLogDestination = (parsed->mode & kLog) != 0;
  return true;
}

Parsed ParseTokens(const char* value) {
  Parsed parsed{0, false};
  char copy[kTokenCopySize];
  // strtok_r writes into its input, hence the copy. strncpy leaves a value of 127 or more
  // characters unterminated, so the next line ends it.
  std::strncpy(copy, value, kTokenCopySize - 1);
  copy[kTokenCopySize - 1] = 0;
  char* saved = nullptr;
  for (char* token = strtok_r(copy, " ", &saved); token != nullptr;
       token = strtok_r(nullptr, " ", &saved)) {
    const uint32_t bit = TokenBit(token);
    // Once a token has turned the handler off, later ones cannot turn it on again.
    if (parsed.mode == kOff) continue;
    if (bit == 0) {
      parsed.mode = kOff;
      continue;
    }
    parsed.mode |= bit;
    // "log stack" ends as mode 0x44 with this flag set, the same result as the number "44".
    if (bit == kLog) parsed.readsLogDestination = true;
  }
  return parsed;
}

}  // namespace

Parsed Parse(const char* value) {
  Parsed parsed{0, false};
  if (ParseNumber(value, &parsed)) return parsed;
  return ParseTokens(value);
}

}  // namespace AssertionMode
}  // namespace Common
