// Making error records: MakeError for each of this library's kinds, the
// shared clone and destroy of every kind, the static out-of-memory record and the
// success constant. Each record is one byte block with all its texts inline.
#include "errors/make_error.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "account_server/error.h"
#include "account_server/error_codes.h"
#include "errors/record_layout.h"
#include "errors/record_ops.h"
#include "shared/record_block.h"

namespace Common {

// Builds error records as single heap blocks and wraps them in Error values. Each MakeError turns
// its arguments into a RecordPlan, and BuildRecord sizes, allocates and fills the block from that
// plan. Texts are referred to by their offset from the block start, which keeps the references
// valid in a byte copy of the block. When a block cannot be made, the one static record stands in
// for it.
const Error kSuccess;

namespace {

using AccountServer::ErrorCodes::kOutOfMemory;

ErrorRecord g_OutOfMemoryRecord = {1,       kOutOfMemory, nullptr, &Kinds::kPlain,        0,
                                   nullptr, nullptr,      0,       kPlainRecordHeaderSize};

// A text to copy into a block, its terminator included; no bytes means absent.
struct StoredText {
  // Borrowed, not owned: the source text must live until BuildRecord has copied it.
  const void* data = nullptr;
  size_t bytes = 0;
};

StoredText NarrowText(const char* text) {
  if (text == nullptr) return {};
  return {text, std::strlen(text) + 1};
}

StoredText WideText(const std::u16string& text) {
  // Counted in bytes, not units: a text of 3 units takes (3 + 1) * 2 = 8.
  return {text.c_str(), (text.size() + 1) * sizeof(char16_t)};
}

// What one kind stores: its header, up to two texts (copied after the header in
// this order, each with the offset of its reference) and one 64-bit kind field.
struct RecordPlan {
  const ErrorRecordOps* ops = nullptr;
  uint32_t headerSize = 0;
  StoredText texts[2] = {};
  uint32_t refOffsets[2] = {};
  uint32_t wordOffset = 0;  // 0: no kind field
  uint64_t wordValue = 0;
};

// Turns a failed allocation into null, because an exception leaving the noexcept BuildRecord would
// end the process.
uint8_t* AllocateBlock(size_t size) noexcept {
  try {
    return new uint8_t[size];
  } catch (...) {
    return nullptr;
  }
}

ErrorRecord* BuildRecord(const LineTag& tag, uint32_t code, const RecordPlan& plan) noexcept {
  size_t size = plan.headerSize;
  for (const StoredText& text : plan.texts) size += text.bytes;
  // The record keeps its size in 32 bits, and the text offsets below are counted in 32 bits too.
  if (size > std::numeric_limits<uint32_t>::max()) return &g_OutOfMemoryRecord;
  uint8_t* block = AllocateBlock(size);
  if (block == nullptr) return &g_OutOfMemoryRecord;

  // Zeroes the kind fields behind the common header, so the reference of an absent text stays 0.
  std::memset(block, 0, plan.headerSize);
  // The file and function names go in as pointers, so those strings must outlive the record. The
  // count starts at 0 here, unlike the static record's 1.
  auto* record = new (block) ErrorRecord{0,
                                         code,
                                         nullptr,
                                         plan.ops,
                                         tag.site,
                                         tag.file,
                                         tag.function,
                                         tag.line,
                                         static_cast<uint32_t>(size)};
  if (plan.wordOffset != 0) WriteRecordWord64(record, plan.wordOffset, plan.wordValue);
  // An HTTP response with a 2-unit message (6 bytes) and the uri "/a" (3 bytes) takes 80 + 6 + 3 =
  // 89 bytes: the message reference holds 80, the uri reference 86.
  uint32_t offset = plan.headerSize;
  for (int i = 0; i < 2; ++i) {
    const StoredText& text = plan.texts[i];
    if (text.bytes == 0) continue;
    std::memcpy(block + offset, text.data, text.bytes);
    WriteRecordWord64(record, plan.refOffsets[i], offset);
    offset += static_cast<uint32_t>(text.bytes);
  }
  return record;
}

RecordPlan PlainPlan() {
  RecordPlan plan;
  plan.ops = &Kinds::kPlain;
  plan.headerSize = kPlainRecordHeaderSize;
  return plan;
}

// ops and headerSize must belong together, since the functions in ops read their fields at fixed
// offsets inside the header.
RecordPlan MessagePlan(const ErrorRecordOps& ops, uint32_t headerSize, StoredText message) {
  RecordPlan plan;
  plan.ops = &ops;
  plan.headerSize = headerSize;
  plan.texts[0] = message;
  plan.refOffsets[0] = kMessageRefOffset;
  return plan;
}

RecordPlan HttpStatusPlan(const std::u16string& message, uint64_t httpStatus) {
  RecordPlan plan = MessagePlan(Kinds::kHttpStatus, kHttpStatusHeaderSize, WideText(message));
  plan.wordOffset = kHttpStatusValueOffset;
  plan.wordValue = httpStatus;
  return plan;
}

RecordPlan HttpResponsePlan(const std::u16string& message, const char* uri, uint32_t status) {
  RecordPlan plan = MessagePlan(Kinds::kHttpResponse, kHttpResponseHeaderSize, WideText(message));
  // The uri has to come second: the message then starts right at the header size, an even offset
  // as UTF-16 units need, while narrow text can start anywhere.
  plan.texts[1] = NarrowText(uri);
  plan.refOffsets[1] = kHttpResponseUriRefOffset;
  plan.wordOffset = kHttpResponseStatusOffset;
  plan.wordValue = status;
  return plan;
}

}  // namespace

ErrorRecord* OutOfMemoryRecord() noexcept { return &g_OutOfMemoryRecord; }

ErrorRecord* CloneRecord(const ErrorRecord* record) noexcept { return RecordBlock::Clone(record); }

void DestroyRecord(ErrorRecord* record) noexcept {
  // The static record is passed along because it does not come from new[] and must not be deleted.
  RecordBlock::Destroy(record, &g_OutOfMemoryRecord);
}

Error MakeError(const LineTag& tag, uint32_t code) noexcept {
  return Error(BuildRecord(tag, code, PlainPlan()));
}

Error MakeError(const LineTag& tag, uint32_t code, const char* message) noexcept {
  return Error(BuildRecord(
      tag, code,
      MessagePlan(Kinds::kNarrowMessage, kMessageRecordHeaderSize, NarrowText(message))));
}

Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message) noexcept {
  return Error(BuildRecord(
      tag, code, MessagePlan(Kinds::kWideMessage, kMessageRecordHeaderSize, WideText(message))));
}

Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message,
                uint64_t httpStatus) noexcept {
  return Error(BuildRecord(tag, code, HttpStatusPlan(message, httpStatus)));
}

Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message, const char* uri,
                uint32_t status) noexcept {
  return Error(BuildRecord(tag, code, HttpResponsePlan(message, uri, status)));
}

}  // namespace Common
