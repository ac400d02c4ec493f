// UTF-16 to UTF-8, header-only, for the library and the platform libraries alike
// (they link nothing of each other). It never fails: a high surrogate followed by a
// low one gives the four-byte form of the pair, every other unit (lone surrogates
// included) the form of the unit itself.
#ifndef SHARED_UTF16_TO_UTF8_H
#define SHARED_UTF16_TO_UTF8_H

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

// The first length units of text.
inline std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t unit = text[i];
    const uint32_t following = i + 1 < length ? text[i + 1] : 0;
    if (unit >= 0xD800 && unit < 0xDC00 && following >= 0xDC00 && following < 0xE000) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (following - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// Reads units until a 0 unit; null gives the empty text.
inline std::string Utf16ToUtf8(const char16_t* text) {
  return text == nullptr ? std::string()
                         : Utf16ToUtf8(text, std::char_traits<char16_t>::length(text));
}

}  // namespace Text

#endif  // SHARED_UTF16_TO_UTF8_H
