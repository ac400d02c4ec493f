// Text conversions between the UTF-8 that libhttp keeps and the UTF-16 that error
// records hand out as messages.
#ifndef PLATFORM_HTTP_UTF_H
#define PLATFORM_HTTP_UTF_H

#include <string>

namespace Http {
namespace Library {

// Invalid or cut-off sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(const std::string& text);

// A lone surrogate is written in the three-byte form of the unit itself, so the
// conversion never fails.
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace Library
}  // namespace Http

#endif  // PLATFORM_HTTP_UTF_H
