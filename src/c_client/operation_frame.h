// What every operation does before and around its call into the library: the result
// emptied, null pointers and a missing client refused, exceptions kept from the caller.
#ifndef SRC_C_CLIENT_OPERATION_FRAME_H
#define SRC_C_CLIENT_OPERATION_FRAME_H

#include <string.h>

#include <string>

#include "account_server/c_client.h"
#include "client_state.h"
#include "guarded.h"
#include "own_errors.h"
#include "own_sites.h"

namespace AscC {

// result may be null only for an operation without one (pass nullptr as Result*
// with resultRequired false).
template <typename Result, typename Body>
asc_error* RunOperation(const OwnSite& site, const void* arguments, Result* result,
                        bool resultRequired, Body&& body) noexcept {
  return Guarded(site, [&]() -> asc_error* {
    if (result != nullptr) *result = Result{};
    if (arguments == nullptr) return NullArgument(site, "arguments");
    if (resultRequired && result == nullptr) return NullArgument(site, "result");
    if (!IsInitialized()) return NotInitialized(site);
    return body();
  });
}

// Zeros a secret the library returned, once it has been copied out.
inline void Scrub(std::string& secret) noexcept { explicit_bzero(secret.data(), secret.size()); }

}  // namespace AscC

#endif  // SRC_C_CLIENT_OPERATION_FRAME_H
