// Conversions between UTF-8 byte texts and UTF-16 texts. Both directions never
// fail: invalid input gives replacement units (decoding) or is encoded as is.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H

#include <string>

namespace Common {

// Decodes bytes up to the first NUL (null gives the empty text). Invalid or cut
// sequences give U+FFFD for their lead byte and decoding goes on with the next
// byte; overlong forms and encoded surrogates give their decoded value. clean, if
// given, is set to false for any of these except encoded surrogates.
std::u16string Utf8ToUtf16(const char* text, bool* clean = nullptr);
std::u16string Utf8ToUtf16(const std::string& text, bool* clean = nullptr);

// Encodes units up to the first 0 unit (null gives the empty text). A high
// surrogate followed by a low one gives the four-byte form; any other unit, lone
// surrogates included, gives the form of the unit itself.
std::string Utf16ToUtf8(const char16_t* text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_UTF_H
