// Reads exported error handles for the REST client tests.
#include "error_bytes.h"

namespace RestTest {

std::string HandleBytes(const AccountServer_Error* handle) {
  const uint32_t size = AccountServer_SerializeError(handle, nullptr, 0);
  std::string bytes(size, '\0');
  if (size != 0) AccountServer_SerializeError(handle, &bytes[0], size);
  return bytes;
}

std::vector<DecodedRecord> TakeChain(AccountServer_Error* handle) {
  const std::vector<DecodedRecord> chain = DecodeChain(HandleBytes(handle));
  AccountServer_DeleteError(handle);
  return chain;
}

}  // namespace RestTest
