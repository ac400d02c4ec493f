// UTF-8 to UTF-16 conversion for the messages of libhttp's error records.
#include "utf.h"

#include <cstdint>

namespace Http {
namespace Library {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the sequence that lead starts, 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Decodes the sequence at text[i] of length n; false when it is malformed.
bool Decode(const std::string& text, size_t i, int n, uint32_t& cp) {
  static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  static const uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  if (n == 0 || i + n > text.size()) return false;
  cp = static_cast<uint8_t>(text[i]) & kLeadMask[n];
  for (int k = 1; k < n; ++k) {
    uint8_t byte = static_cast<uint8_t>(text[i + k]);
    if (!IsContinuation(byte)) return false;
    cp = (cp << 6) | (byte & 0x3F);
  }
  return cp >= kMinimum[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    int n = SequenceLength(static_cast<uint8_t>(text[i]));
    uint32_t cp = 0;
    if (Decode(text, i, n, cp)) {
      AppendCodePoint(out, cp);
      i += n;
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return out;
}

}  // namespace Library
}  // namespace Http
