// UTF-8 decoding into UTF-16 and UTF-16 encoding into UTF-8.
#include "errors/utf.h"

#include <cstdint>

#include "shared/utf16_to_utf8.h"

namespace Common {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The lead byte's count of continuation bytes and its payload bits, or -1 for a
// byte that cannot start a sequence.
int SequenceLength(unsigned char lead, uint32_t* bits) {
  if ((lead & 0xE0) == 0xC0) {
    *bits = lead & 0x1F;
    return 1;
  }
  if ((lead & 0xF0) == 0xE0) {
    *bits = lead & 0x0F;
    return 2;
  }
  if ((lead & 0xF8) == 0xF0) {
    *bits = lead & 0x07;
    return 3;
  }
  return -1;
}

// Appends a decoded code point of a sequence with `continuations` continuation
// bytes; returns whether it was in its shortest, valid form.
bool AppendDecoded(std::u16string& out, uint32_t value, int continuations) {
  static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  const bool shortest = value >= kMinimum[continuations];
  if (value > 0x10FFFF) {
    out.push_back(kReplacement);
    return false;
  }
  if (value >= 0x10000) {
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(value));
  }
  return shortest;
}

}  // namespace

std::u16string Utf8ToUtf16(const char* text, bool* clean) {
  std::u16string out;
  bool allClean = true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; bytes != nullptr && bytes[i] != 0;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    uint32_t value = 0;
    const int continuations = SequenceLength(lead, &value);
    int found = 0;
    while (found < continuations && IsContinuation(bytes[i + 1 + found])) {
      value = (value << 6) | (bytes[i + 1 + found] & 0x3F);
      ++found;
    }
    if (continuations < 0 || found < continuations) {
      out.push_back(kReplacement);
      allClean = false;
      ++i;
      continue;
    }
    if (!AppendDecoded(out, value, continuations)) allClean = false;
    i += 1 + continuations;
  }
  if (clean != nullptr) *clean = allClean;
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text, bool* clean) {
  return Utf8ToUtf16(text.c_str(), clean);
}

std::string Utf16ToUtf8(const char16_t* text) { return Text::Utf16ToUtf8(text); }

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.c_str()); }

}  // namespace Common
