// Case-insensitive comparison of header names (ASCII, as header names are).
#include "header_name.h"

#include <strings.h>

namespace Http {
namespace Library {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

}  // namespace Library
}  // namespace Http
