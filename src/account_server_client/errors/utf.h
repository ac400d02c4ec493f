// Conversions between UTF-8 byte texts and UTF-16 texts. Both directions never
// fail: invalid input gives replacement units (decoding) or is encoded as is.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H

#include <string>

#include "shared/utf16_to_utf8.h"
#include "shared/utf8_to_utf16.h"

namespace Common {

// Decodes bytes up to the first NUL (null gives the empty text). Invalid or cut
// sequences give U+FFFD for their lead byte and decoding goes on with the next
// byte; overlong forms and encoded surrogates give their decoded value. clean, if
// given, is set to false for any of these except encoded surrogates.
inline std::u16string Utf8ToUtf16(const char* text, bool* clean = nullptr) {
  return Text::Utf8ToUtf16(text, Text::Utf8Rules::kKeepDecodable, clean);
}
inline std::u16string Utf8ToUtf16(const std::string& text, bool* clean = nullptr) {
  return Utf8ToUtf16(text.c_str(), clean);
}

// Encodes units up to the first 0 unit (null gives the empty text). A high
// surrogate followed by a low one gives the four-byte form; any other unit, lone
// surrogates included, gives the form of the unit itself.
inline std::string Utf16ToUtf8(const char16_t* text) { return Text::Utf16ToUtf8(text); }
inline std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.c_str()); }

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H
