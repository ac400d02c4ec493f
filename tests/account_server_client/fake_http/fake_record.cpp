// The fake libhttp's own error record kind (its own ops table) and its error
// handles, which hold raw serialized bytes.
#include <cstring>
#include <new>
#include <string>

#include "fake_objects.h"
#include "shared/record_block.h"
#include "shared/serialized_copy.h"

namespace FakeHttp {
namespace {

using Common::ErrorRecord;

// Builds chained error records, each in one heap block, and hands them out as Common::Error
// values; separately, it keeps raw serialized bytes behind HTTP_Error handles. MakeFailure has
// MakeRecord build one block per wanted entry and links the blocks through next. Each record
// points at kFakeOps, the table through which its message, named fields, clone and destruction are
// reached. The error handles share nothing with those records: they are made from bytes, copied
// out through ErrorFormat::CopySerialized and deleted.
constexpr const char kFakeModule[] = "fake_http";

// Block: the common header, the message reference, then the narrow message.
const char* MessageOf(const ErrorRecord* record) {
  uint64_t ref;
  std::memcpy(&ref, reinterpret_cast<const uint8_t*>(record) + Common::kMessageRefOffset,
              sizeof ref);
  return static_cast<const char*>(Common::ResolveTextRef(record, ref));
}

void Destroy(ErrorRecord* record) { RecordBlock::Destroy(record, nullptr); }

void Message(std::u16string& out, const ErrorRecord* record) {
  out.clear();
  const char* text = MessageOf(record);
  if (text == nullptr) return;
  // Widens each byte to one UTF-16 unit and does not decode UTF-8. The cast through unsigned char
  // prevents sign extension, so byte 0xE9 becomes 0x00E9 and not 0xFFE9.
  for (; *text != 0; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

uint64_t Number(const ErrorRecord*, const char*) { return 0; }

const char* Text(const ErrorRecord*, const char* name) {
  return std::strcmp(name, "$module") == 0 ? kFakeModule : nullptr;
}

const char16_t* WideText(const ErrorRecord*, const char*) { return nullptr; }

const char* Names(const ErrorRecord*) { return "$module"; }

const Common::ErrorRecordOps kFakeOps = {Destroy, RecordBlock::Clone, Message, Number,
                                         Text,    WideText,           Names};

ErrorRecord* MakeRecord(const FailureRecord& wanted) {
  // Counts the closing NUL, which MessageOf's callers rely on to find the end: "boom" takes 5
  // bytes after the header.
  const uint32_t textSize = static_cast<uint32_t>(wanted.message.size() + 1);
  const uint32_t size = Common::kMessageRecordHeaderSize + textSize;
  // The trailing () zeroes the block, so next and the other header fields not set below start as
  // zero.
  auto* block = new uint8_t[size]();
  auto* record = reinterpret_cast<ErrorRecord*>(block);
  record->refs = 1;
  record->code = wanted.code;
  record->ops = &kFakeOps;
  record->site = wanted.site;
  record->size = size;
  // The reference is the text's offset from the start of the record, not an address, so it does
  // not depend on where the block lies.
  const uint64_t ref = Common::kMessageRecordHeaderSize;
  std::memcpy(block + Common::kMessageRefOffset, &ref, sizeof ref);
  std::memcpy(block + Common::kMessageRecordHeaderSize, wanted.message.c_str(), textSize);
  return record;
}

}  // namespace

Common::Error MakeFailure(const std::vector<FailureRecord>& records) {
  ErrorRecord* head = nullptr;
  // Goes backwards so that each new record can point at the one after it: for entries A and B, B
  // is made first, then A with next = B, and A ends up as the head.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    ErrorRecord* record = MakeRecord(*it);
    record->next = head;  // takes over the reference that head was made with
    head = record;
  }
  if (head == nullptr) return Common::Error();
  head->refs = 0;  // the returned value takes the head's only reference
  return Common::Error(head);
}

namespace Detail {

HTTP_Error* MakeErrorHandle(std::vector<uint8_t> bytes) { return new HTTP_Error{std::move(bytes)}; }

uint32_t SerializeErrorHandle(const HTTP_Error* error, void* destination, uint32_t size) {
  if (error == nullptr) return 0;
  return ErrorFormat::CopySerialized(error->bytes.data(),
                                     static_cast<uint32_t>(error->bytes.size()), destination, size);
}

void DeleteErrorHandle(HTTP_Error* error) { delete error; }

}  // namespace Detail
}  // namespace FakeHttp
