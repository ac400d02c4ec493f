// The asc_error handle: the serialized chain, its decoded records, its text, its
// one-line summary and its kind, all made once when the handle is made, so that the
// accessors only read.
#ifndef SRC_C_CLIENT_C_ERROR_H
#define SRC_C_CLIENT_C_ERROR_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account_server/c_client.h"
#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "shared/failure_subject.h"

struct asc_error {
  std::vector<uint8_t> bytes;
  AccountServer::DecodedError decoded;
  std::string text;
  std::string summary;  // asc_error_message
  asc_error_kind kind = ASC_KIND_OTHER;
  uint32_t httpStatus = 0;
};

namespace AscC {

// Owns a handle that may be the preallocated one, which asc_error_free leaves alone.
struct ErrorDeleter {
  void operator()(asc_error* error) const noexcept { asc_error_free(error); }
};
using ErrorPtr = std::unique_ptr<asc_error, ErrorDeleter>;

// A handle over serialized bytes (never empty); its summary is the head's message and
// its kind invalid argument (other for ASC_ERROR_OUT_OF_MEMORY and ASC_ERROR_INTERNAL),
// as this interface's own errors have them.
std::unique_ptr<asc_error> MakeError(std::vector<uint8_t> bytes);
// A handle over a failure of an operation on subject, summarized and given its kind
// as account-server-client would.
std::unique_ptr<asc_error> MakeError(std::vector<uint8_t> bytes, const Failure::Subject& subject);

// The caller's handle for a result of the library's operation on subject: null for
// success. Takes handle, which it deletes. Never throws: when memory runs out it gives
// OutOfMemoryError().
asc_error* FromLibrary(AccountServer_Error* handle, const Failure::Subject& subject) noexcept;
// The same for starting or stopping the client; step names it ("starting the client").
asc_error* FromLifecycle(AccountServer_Error* handle, const char* step) noexcept;

// The one preallocated handle for ASC_ERROR_OUT_OF_MEMORY; asc_error_free leaves it.
asc_error* OutOfMemoryError() noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_C_ERROR_H
