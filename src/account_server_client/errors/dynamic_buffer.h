// A growable byte buffer: the serializer of exported errors builds its bytes in
// it, and the import of HTTP library errors builds records in place with it.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_DYNAMIC_BUFFER_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_DYNAMIC_BUFFER_H

#include <cstdint>

#include "account_server/non_copyable.h"

namespace Common {

// Byte sink with in-place patching of bytes already appended.
class Buffer {
 public:
  // Appends n bytes copied from data, or n zero bytes when data is null. Returns
  // true; running out of memory throws std::bad_alloc.
  virtual bool Append(const void* data, uint32_t n) = 0;
  // Copies n bytes from data over the bytes at offset. Never grows the buffer:
  // offset + n must be within Size() (a write past it is refused and reported).
  virtual void Write(uint32_t offset, const void* data, uint32_t n) = 0;
  virtual uint32_t Size() const = 0;
  virtual ~Buffer() = default;
};

class DynamicBuffer : public Buffer, private NonCopyable {
 public:
  DynamicBuffer() = default;
  ~DynamicBuffer() override;

  // The first Append allocates exactly what it needs; later growth is by half
  // again (or to what is needed, if more).
  bool Append(const void* data, uint32_t n) override;
  void Write(uint32_t offset, const void* data, uint32_t n) override;
  uint32_t Size() const override { return size_; }

  uint32_t Capacity() const { return capacity_; }
  // The bytes in use; valid until the next Append. Null when nothing was appended.
  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  // Gives up the array (the caller frees it with delete[]) and leaves the buffer
  // empty.
  uint8_t* Release();

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_DYNAMIC_BUFFER_H
