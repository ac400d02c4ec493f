// UTF-8 to UTF-16: libhttp keeps its texts as UTF-8, error records hand out
// messages as UTF-16.
#ifndef HTTP_UTF_H
#define HTTP_UTF_H

#include <string>

namespace Http {
namespace Library {

// Invalid or cut-off sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_UTF_H
