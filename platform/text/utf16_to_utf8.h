// UTF-16 to UTF-8, header-only, for the library and the platform libraries alike
// (they link nothing of each other). It never fails: a high surrogate followed by a
// low one gives the four-byte form of the pair, every other unit (lone surrogates
// included) the form of the unit itself.
#ifndef PLATFORM_TEXT_UTF16_TO_UTF8_H
#define PLATFORM_TEXT_UTF16_TO_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Text {

inline void AppendUtf8(std::string& out, uint32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

// Reads units until a 0 unit; null gives the empty text.
inline std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) {
    const uint32_t unit = text[i];
    const uint32_t following = text[i + 1];
    if (unit >= 0xD800 && unit < 0xDC00 && following >= 0xDC00 && following < 0xE000) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (following - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace Text

#endif  // PLATFORM_TEXT_UTF16_TO_UTF8_H
