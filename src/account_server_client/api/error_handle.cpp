// The exported error handle functions: copying out a handle's bytes and freeing it.
#include "account_server/client.h"
#include "shared/serialized_copy.h"

ACCOUNT_SERVER_API uint32_t AccountServer_SerializeError(const AccountServer_Error* error,
                                                         void* destination, uint32_t capacity) {
  if (error == nullptr) return 0;
  return ErrorFormat::CopySerialized(error->data, error->size, destination, capacity);
}

ACCOUNT_SERVER_API void AccountServer_DeleteError(AccountServer_Error* error) {
  if (error == nullptr) return;
  delete[] error->data;
  delete error;
}
