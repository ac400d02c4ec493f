// Header names compare without regard to case, as HTTP defines them.
#ifndef HTTP_HEADER_NAME_H
#define HTTP_HEADER_NAME_H

#include <strings.h>

#include <string>
#include <string_view>

namespace Http {
namespace Library {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// b is a name known at compile time, so no string is made to compare with it.
// Inline: most names differ in length, which settles it without a call.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), b.size()) == 0;
}

}  // namespace Library
}  // namespace Http

#endif  // HTTP_HEADER_NAME_H
