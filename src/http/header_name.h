// Header names compare without regard to case, as HTTP defines them.
#ifndef HTTP_HEADER_NAME_H
#define HTTP_HEADER_NAME_H

#include <string>
#include <string_view>

namespace Http {
namespace Library {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// b is a name known at compile time, so no string is made to compare with it.
bool EqualsIgnoringCase(const std::string& a, std::string_view b);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_HEADER_NAME_H
