// Header names compare without regard to case, as HTTP defines them.
#ifndef PLATFORM_HTTP_HEADER_NAME_H
#define PLATFORM_HTTP_HEADER_NAME_H

#include <string>

namespace Http {
namespace Library {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

bool EqualsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace Library
}  // namespace Http

#endif  // PLATFORM_HTTP_HEADER_NAME_H
