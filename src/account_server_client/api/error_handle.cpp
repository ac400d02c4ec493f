// The exported error handle functions: copying out a handle's bytes and freeing it.
#include <cstring>

#include "account_server/client.h"

ACCOUNT_SERVER_API uint32_t AccountServer_SerializeError(const AccountServer_Error* error,
                                                         void* destination, uint32_t capacity) {
  if (error == nullptr) return 0;
  // A null destination can take nothing, whatever capacity it was given with.
  const uint32_t count =
      destination == nullptr ? 0 : (capacity < error->size ? capacity : error->size);
  if (count != 0) std::memcpy(destination, error->data, count);
  return error->size;
}

ACCOUNT_SERVER_API void AccountServer_DeleteError(AccountServer_Error* error) {
  if (error == nullptr) return;
  delete[] error->data;
  delete error;
}
