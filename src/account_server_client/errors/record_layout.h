// The record kinds this library makes, the shared pieces of the record format
// (out-of-memory record, clone, destroy) and the 64-bit offsets of the kind fields.
//
// 64-bit layout of the kinds (offsets from the block start; see error.h for the
// common header):
//   plain          header 56, no message field
//   narrow message header 64: message reference at 56; the narrow text follows
//   wide message   header 64: message reference at 56; the UTF-16 text follows
//   HTTP status    header 72: message reference at 56, HttpStatus (uint64) at 64
//   HTTP response  header 80: message reference at 56, uri reference at 64,
//                  status (uint64) at 72; the UTF-16 message, then the uri text
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_LAYOUT_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_LAYOUT_H

#include <cstdint>
#include <cstring>

#include "account_server/error.h"

namespace Common {

// Every record this library makes answers text("$module") with this name.
constexpr const char kModuleName[] = "account_server_client_glx_40618";

// The success value functions copy when they return success.
extern const Error kSuccess;

// The static out-of-memory record: reference count 1 at load, so it is never
// freed; plain-kind ops, no site.
ErrorRecord* OutOfMemoryRecord() noexcept;

// A byte copy of record (size bytes) with reference count 1 and next null, or null
// when memory runs out. Shared by every kind's clone slot.
ErrorRecord* CloneRecord(const ErrorRecord* record) noexcept;

// Frees a block allocated as a byte array. Shared by every kind's destroy slot.
void DestroyRecord(ErrorRecord* record) noexcept;

// Kind fields after the message reference.
constexpr uint32_t kHttpStatusValueOffset = kMessageRecordHeaderSize;
constexpr uint32_t kHttpStatusHeaderSize = kHttpStatusValueOffset + 8;
constexpr uint32_t kHttpResponseUriRefOffset = kMessageRecordHeaderSize;
constexpr uint32_t kHttpResponseStatusOffset = kHttpResponseUriRefOffset + 8;
constexpr uint32_t kHttpResponseHeaderSize = kHttpResponseStatusOffset + 8;
static_assert(kHttpStatusHeaderSize == 72 && kHttpResponseHeaderSize == 80, "record layout");

// Reads and writes of 64-bit fields at an offset inside a record block.
inline uint64_t ReadRecordWord64(const ErrorRecord* record, uint32_t offset) noexcept {
  uint64_t value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

inline void WriteRecordWord64(ErrorRecord* record, uint32_t offset, uint64_t value) noexcept {
  std::memcpy(reinterpret_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_LAYOUT_H
