// A table-free UTF-8 check: the lead byte gives the length and the range its first
// continuation byte must lie in (which rules out overlong forms and surrogates).
#include "utf8_check.h"

#include <cstdint>

namespace AscC {
namespace {

struct LeadRule {
  int continuations;  // -1: not a lead byte
  uint8_t low;        // allowed range of the first continuation byte
  uint8_t high;
};

LeadRule RuleFor(uint8_t lead) {
  if (lead < 0x80) return {0, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

bool IsValidUtf8(const char* text, size_t& badOffset) noexcept {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; bytes[i] != 0;) {
    const LeadRule rule = RuleFor(bytes[i]);
    bool valid = rule.continuations >= 0;
    for (int k = 1; valid && k <= rule.continuations; ++k) {
      const uint8_t byte = bytes[i + k];
      valid = k == 1 ? byte >= rule.low && byte <= rule.high : (byte & 0xC0) == 0x80;
    }
    if (!valid) {
      badOffset = i;
      return false;
    }
    i += 1 + rule.continuations;
  }
  return true;
}

}  // namespace AscC
