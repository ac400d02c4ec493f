// Fuzzes the UTF-8 to UTF-16 decoder (shared/utf8_to_utf16.h, the library's rules
// through errors/utf.h) and its inverse. Properties: under both rules the decoder's
// units and clean flag match a plain model of the rules (so it never calls bytes
// clean that its rules reject), both overloads agree, clean text re-encodes to its
// own bytes, and any UTF-16 text survives encode + decode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "errors/utf.h"
#include "fuzz_check.h"
#include "shared/utf8_to_utf16.h"

namespace {

using Fuzz::Check;

bool IsContinuation(const std::string& bytes, size_t at) {
  return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
}

unsigned Low6(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) & 0x3F;
}

// The decoder's rules, written out one sequence length at a time. bytes holds no NUL.
std::u16string ModelDecode(const std::string& bytes, bool& clean) {
  std::u16string out;
  clean = true;
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      i += 1;
    } else if ((lead & 0xE0) == 0xC0 && IsContinuation(bytes, i + 1)) {
      const unsigned value = ((lead & 0x1F) << 6) | Low6(bytes, i + 1);
      if (value < 0x80) clean = false;
      out += static_cast<char16_t>(value);
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && IsContinuation(bytes, i + 1) &&
               IsContinuation(bytes, i + 2)) {
      const unsigned value = ((lead & 0x0F) << 12) | (Low6(bytes, i + 1) << 6) | Low6(bytes, i + 2);
      if (value < 0x800) clean = false;
      out += static_cast<char16_t>(value);
      i += 3;
    } else if ((lead & 0xF8) == 0xF0 && IsContinuation(bytes, i + 1) &&
               IsContinuation(bytes, i + 2) && IsContinuation(bytes, i + 3)) {
      const unsigned value = ((lead & 0x07) << 18) | (Low6(bytes, i + 1) << 12) |
                             (Low6(bytes, i + 2) << 6) | Low6(bytes, i + 3);
      if (value > 0x10FFFF) {
        clean = false;
        out += u'\uFFFD';
      } else if (value >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        clean = false;
        out += static_cast<char16_t>(value);
      }
      i += 4;
    } else {
      clean = false;
      out += u'\uFFFD';
      i += 1;
    }
  }
  return out;
}

// libhttp's rules: a sequence counts only in its shortest form, outside the
// surrogates and up to U+10FFFF; every other byte is one U+FFFD.
std::u16string ModelReplaceIllFormed(const std::string& bytes) {
  static const unsigned kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  std::u16string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned lead = static_cast<unsigned char>(bytes[i]);
    size_t n = lead < 0x80             ? 1
               : (lead & 0xE0) == 0xC0 ? 2
               : (lead & 0xF0) == 0xE0 ? 3
               : (lead & 0xF8) == 0xF0 ? 4
                                       : 0;
    unsigned value = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < n && n != 0; ++k) {
      if (!IsContinuation(bytes, i + k)) {
        n = 0;
        break;
      }
      value = (value << 6) | Low6(bytes, i + k);
    }
    if (n == 0 || value < kMinimum[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      out += u'\uFFFD';
      i += 1;
    } else if (value >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      i += n;
    } else {
      out += static_cast<char16_t>(value);
      i += n;
    }
  }
  return out;
}

// Two encoded surrogates in a row decode to a pair, which re-encodes as one 4-byte
// sequence: the only clean text whose bytes do not come back unchanged.
bool HasEncodedHighSurrogate(const std::string& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    const unsigned next = static_cast<unsigned char>(bytes[i + 1]);
    if (static_cast<unsigned char>(bytes[i]) == 0xED && next >= 0xA0 && next <= 0xAF) return true;
  }
  return false;
}

void CheckDecoder(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string text = input.substr(0, input.find('\0'));

  bool clean = false;
  const std::u16string units = Common::Utf8ToUtf16(text.c_str(), &clean);
  bool modelClean = false;
  const std::u16string model = ModelDecode(text, modelClean);
  Check(units == model, "decoded units follow the decoding rules");
  Check(clean == modelClean, "clean flag follows the decoding rules");

  Check(Common::Utf8ToUtf16(text.c_str()) == units, "the flag does not change the units");
  bool stringClean = !clean;
  Check(Common::Utf8ToUtf16(input, &stringClean) == units && stringClean == clean,
        "the std::string overload decodes up to the first NUL like the pointer one");

  if (clean && !HasEncodedHighSurrogate(text)) {
    Check(Common::Utf16ToUtf8(units) == text, "clean text re-encodes to its own bytes");
  }

  bool replacedClean = false;
  const std::u16string replaced =
      Text::Utf8ToUtf16(text.c_str(), Text::Utf8Rules::kReplaceIllFormed, &replacedClean);
  Check(replaced == ModelReplaceIllFormed(text), "replaced units follow the replacing rules");
  // Each replaced byte comes back as three, so only clean text re-encodes to itself.
  Check(replacedClean == (Common::Utf16ToUtf8(replaced) == text),
        "the replacing rules call exactly the text clean that re-encodes to itself");
}

void CheckEncoder(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  const std::string bytes = Common::Utf16ToUtf8(units);
  Check(Common::Utf16ToUtf8(units.c_str()) == bytes, "both encoder overloads agree");
  Check(bytes.find('\0') == std::string::npos, "encoding adds no NUL");
  bool clean = false;
  Check(Common::Utf8ToUtf16(bytes, &clean) == units, "UTF-16 survives encode and decode");
  Check(clean, "encoded UTF-16 decodes clean");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoder(data, size);
  CheckEncoder(data, size);
  return 0;
}
