// Clone and destroy of an error record block (account_server/error.h): every kind
// of every library here is one byte block with its texts inline, so one byte copy
// and one release serve all of them. Header-only, so that the library, libhttp and
// the tests' record kinds share it.
#ifndef SHARED_RECORD_BLOCK_H
#define SHARED_RECORD_BLOCK_H

#include <cstring>
#include <new>

#include "account_server/error.h"

namespace RecordBlock {

// A byte copy of record (size bytes) with reference count 1 and next null, or null
// when memory runs out.
inline Common::ErrorRecord* Clone(const Common::ErrorRecord* record) noexcept {
  auto* block = new (std::nothrow) unsigned char[record->size];
  if (block == nullptr) return nullptr;
  std::memcpy(block, record, record->size);
  auto* copy = reinterpret_cast<Common::ErrorRecord*>(block);
  copy->refs = 1;
  copy->next = nullptr;
  return copy;
}

// Frees a block allocated as a byte array. A library's static record (its
// out-of-memory record) is never freed, even if its count were ever driven to 0.
inline void Destroy(Common::ErrorRecord* record, const Common::ErrorRecord* staticRecord) noexcept {
  if (record == staticRecord) return;
  delete[] reinterpret_cast<unsigned char*>(record);
}

}  // namespace RecordBlock

#endif  // SHARED_RECORD_BLOCK_H
