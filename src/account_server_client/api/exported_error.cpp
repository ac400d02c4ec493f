// Serializes an error chain into the bytes of an exported error handle (the format
// is described in docs/error-format.md), built in a DynamicBuffer whose array the
// handle takes over.
#include "api/exported_error.h"

#include <memory>

#include "errors/dynamic_buffer.h"
#include "shared/serialized_error_writer.h"

namespace AccountServer {

AccountServer_Error* ToExportedError(const Common::Error& error) {
  if (error.GetCode() == 0) return nullptr;
  Common::DynamicBuffer bytes;
  ErrorFormat::WriteSerializedError(error, bytes);
  auto handle = std::make_unique<AccountServer_Error>();
  handle->size = bytes.Size();
  handle->data = bytes.Release();
  return handle.release();
}

}  // namespace AccountServer
