// The exception barrier of every exported function that returns an error.
#ifndef SRC_C_CLIENT_GUARDED_H
#define SRC_C_CLIENT_GUARDED_H

#include <exception>
#include <new>

#include "c_error.h"
#include "own_errors.h"

namespace AscC {

// Runs body (which returns an asc_error*) and turns any exception into a handle, so
// that no exception ever reaches the C caller.
template <typename Body>
asc_error* Guarded(const OwnSite& site, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return OutOfMemoryError();
  } catch (const std::exception& exception) {
    try {
      return Internal(site, exception.what());
    } catch (...) {
      return OutOfMemoryError();
    }
  } catch (...) {
    try {
      return Internal(site, "unknown exception");
    } catch (...) {
      return OutOfMemoryError();
    }
  }
}

}  // namespace AscC

#endif  // SRC_C_CLIENT_GUARDED_H
