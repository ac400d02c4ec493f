// The request line's method word of each Http::Method, for libhttp (what it sends)
// and the library (its diagnostics) alike. Header-only: they link nothing of each
// other.
#ifndef SHARED_METHOD_NAMES_H
#define SHARED_METHOD_NAMES_H

#include <cstddef>

#include "http/request.h"

namespace Http {

// Null for a value outside the enumeration.
inline const char* MethodName(Method method) noexcept {
  // Indexed by the method's value.
  static constexpr const char* kNames[] = {
      "GET",     "HEAD",     "POST",      "PUT",  "DELETE", "MKCOL", "COPY",    "MOVE",
      "OPTIONS", "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK", "TRACE", "CONNECT", "PATCH",
  };
  const auto index = static_cast<size_t>(method);
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : nullptr;
}

}  // namespace Http

#endif  // SHARED_METHOD_NAMES_H
