// DynamicBuffer: a byte array grown by half again when full.
#include "errors/dynamic_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "diagnostics/safe_assert.h"
#include "sites.h"

namespace Common {

// Keeps a size and a capacity over one owned array: Append enlarges it, Write patches bytes
// already appended, and Release hands the array over and resets the fields, so that the destructor
// then frees nothing.
DynamicBuffer::~DynamicBuffer() { delete[] data_; }

bool DynamicBuffer::Append(const void* data, uint32_t n) {
  constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();
  const uint64_t need = static_cast<uint64_t>(size_) + n;
  // Sizes are 32-bit: a buffer that would pass 4 GiB cannot be represented.
  if (need > kMaxSize) throw std::bad_alloc();
  if (capacity_ < need) {
    const uint64_t grown = std::min<uint64_t>(capacity_ + capacity_ / 2, kMaxSize);
    // Capacity 100 grows to 150 for a need of 110, but to 180 for a need of 180.
    const uint32_t capacity = static_cast<uint32_t>(std::max(need, grown));
    // Allocated before the old array is freed, so a throw leaves the buffer as it was.
    uint8_t* bigger = new uint8_t[capacity];
    if (size_ != 0) std::memcpy(bigger, data_, size_);
    delete[] data_;
    data_ = bigger;
    capacity_ = capacity;
  }
  if (n != 0) {
    if (data != nullptr) {
      std::memcpy(data_ + size_, data, n);
    } else {
      std::memset(data_ + size_, 0, n);
    }
  }
  size_ = static_cast<uint32_t>(need);
  return true;
}

void DynamicBuffer::Write(uint32_t offset, const void* data, uint32_t n) {
  // Summed in 64 bits, since offset 0xFFFFFFFF plus 1 would wrap to 0 and pass the check.
  if (static_cast<uint64_t>(offset) + n > size_) {
    const AccountServer::Sites::AssertionPlace& place =
        AccountServer::Sites::kBufferWriteOutOfRange;
    SafeAssert("offset + n <= Size()", place.file, place.line);
    return;
  }
  if (n != 0) std::memcpy(data_ + offset, data, n);
}

uint8_t* DynamicBuffer::Release() {
  uint8_t* data = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return data;
}

}  // namespace Common
