// UTF-8 to UTF-16, header-only, for the library and libhttp alike (they link
// nothing of each other). One scan, two rules for the sequences that are ill-formed
// but still carry a value: the library keeps that value, so that any UTF-16 text
// survives Utf16ToUtf8 and back; libhttp replaces them. Cut sequences and bytes that
// cannot start one give U+FFFD for that one byte under both rules.
#ifndef SHARED_UTF8_TO_UTF16_H
#define SHARED_UTF8_TO_UTF16_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Text {

enum class Utf8Rules {
  // Overlong forms and encoded surrogates give their decoded value; a four-byte
  // value above U+10FFFF gives one U+FFFD for the whole sequence. Clean unless
  // something was replaced or an overlong form was read (surrogates stay clean).
  kKeepDecodable,
  // Every byte of an ill-formed sequence (overlong, surrogate, above U+10FFFF) gives
  // U+FFFD and decoding goes on with the next byte. Clean unless something was
  // replaced.
  kReplaceIllFormed,
};

namespace Detail {

constexpr char16_t kReplacement = 0xFFFD;

inline bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The lead byte's count of continuation bytes and its payload bits, or -1 for a
// byte that cannot start a sequence.
inline int ContinuationCount(unsigned char lead, uint32_t* bits) {
  if ((lead & 0xE0) == 0xC0) {
    *bits = lead & 0x1Fu;
    return 1;
  }
  if ((lead & 0xF0) == 0xE0) {
    *bits = lead & 0x0Fu;
    return 2;
  }
  if ((lead & 0xF8) == 0xF0) {
    *bits = lead & 0x07u;
    return 3;
  }
  return -1;
}

inline void AppendUtf16(std::u16string& out, uint32_t value) {
  if (value < 0x10000) {
    out.push_back(static_cast<char16_t>(value));
    return;
  }
  value -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

}  // namespace Detail

// Decodes bytes up to the first NUL; null gives the empty text. clean, if given, is
// set as the rules say.
inline std::u16string Utf8ToUtf16(const char* text, Utf8Rules rules, bool* clean = nullptr) {
  static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  const bool keep = rules == Utf8Rules::kKeepDecodable;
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
    const int continuations = Detail::ContinuationCount(lead, &value);
    int found = 0;
    // A NUL is no continuation byte, so this never reads past the text's end.
    while (found < continuations && Detail::IsContinuation(bytes[i + 1 + found])) {
      value = (value << 6) | (bytes[i + 1 + found] & 0x3Fu);
      ++found;
    }
    const bool cut = continuations < 0 || found < continuations;
    const bool overlong = !cut && value < kMinimum[continuations];
    const bool aboveMaximum = !cut && value > 0x10FFFF;
    const bool surrogate = !cut && !overlong && value >= 0xD800 && value <= 0xDFFF;
    if (!cut && !aboveMaximum && ((!overlong && !surrogate) || keep)) {
      Detail::AppendUtf16(out, value);
      if (overlong) allClean = false;
      i += 1 + static_cast<size_t>(continuations);
      continue;
    }
    out.push_back(Detail::kReplacement);
    allClean = false;
    i += aboveMaximum && keep ? 1 + static_cast<size_t>(continuations) : 1;
  }
  if (clean != nullptr) *clean = allClean;
  return out;
}

}  // namespace Text

#endif  // SHARED_UTF8_TO_UTF16_H
