// The asc_error handle: the serialized chain, its decoded records and its text, all
// made once when the handle is made, so that the accessors only read.
#ifndef SRC_C_CLIENT_C_ERROR_H
#define SRC_C_CLIENT_C_ERROR_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account_server/c_client.h"
#include "account_server/client.h"
#include "account_server/error_decoder.h"

struct asc_error {
  std::vector<uint8_t> bytes;
  AccountServer::DecodedError decoded;
  std::string text;
  uint32_t httpStatus = 0;
};

namespace AscC {

// Owns a handle that may be the preallocated one, which asc_error_free leaves alone.
struct ErrorDeleter {
  void operator()(asc_error* error) const noexcept { asc_error_free(error); }
};
using ErrorPtr = std::unique_ptr<asc_error, ErrorDeleter>;

// A handle over serialized bytes (never empty).
std::unique_ptr<asc_error> MakeError(std::vector<uint8_t> bytes);

// The caller's handle for a result of the library: null for success. Takes handle,
// which it deletes. Never throws: when memory runs out it gives OutOfMemoryError().
asc_error* FromLibrary(AccountServer_Error* handle) noexcept;

// The one preallocated handle for ASC_ERROR_OUT_OF_MEMORY; asc_error_free leaves it.
asc_error* OutOfMemoryError() noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_C_ERROR_H
