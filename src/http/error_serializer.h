// Writes an error chain in the serialized error format that HTTP_SerializeError
// hands out: version byte 0x01, then one entry per record, head first.
#ifndef HTTP_ERROR_SERIALIZER_H
#define HTTP_ERROR_SERIALIZER_H

#include <cstdint>
#include <vector>

#include "account_server/error.h"

namespace Http {
namespace Library {

// Empty for success. Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> SerializeError(const Common::Error& error);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_ERROR_SERIALIZER_H
