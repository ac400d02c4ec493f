// The copy-out of an error handle's serialized bytes, for AccountServer_SerializeError
// and HTTP_SerializeError alike: the caller learns the size from a call without a
// buffer, then calls again with one.
#ifndef SHARED_SERIALIZED_COPY_H
#define SHARED_SERIALIZED_COPY_H

#include <cstdint>
#include <cstring>

namespace ErrorFormat {

// Copies at most capacity of the size bytes at data to destination and returns size.
// A null destination takes nothing, whatever capacity it was given with.
inline uint32_t CopySerialized(const void* data, uint32_t size, void* destination,
                               uint32_t capacity) noexcept {
  const uint32_t count = destination == nullptr ? 0 : (capacity < size ? capacity : size);
  if (count != 0) std::memcpy(destination, data, count);
  return size;
}

}  // namespace ErrorFormat

#endif  // SHARED_SERIALIZED_COPY_H
