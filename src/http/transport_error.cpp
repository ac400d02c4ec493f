// The record kind of libhttp's errors: header, message reference, then the
// references of the url and curlError texts and the curl code, then the texts.
#include "transport_error.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "error_codes.h"
#include "shared/error_format.h"
#include "shared/record_block.h"
#include "shared/utf8_to_utf16.h"

namespace Http {
namespace Library {
namespace {

using ErrorFormat::JoinNames;
using ErrorFormat::kModuleParameter;

// The lists Names picks from, joined at compile time, so that answering with one is a pointer to
// static text and allocates nothing.
constexpr auto kAllNames = JoinNames("url,curlError,curlCode,", kModuleParameter);
constexpr auto kCurlNames = JoinNames("curlError,curlCode,", kModuleParameter);
constexpr auto kUrlNames = JoinNames("url,", kModuleParameter);

// The fixed front of a block; its texts follow it directly. A reference is a text's offset from
// the start of the block, and 0 can mean "absent" because the header occupies that offset.
struct TransportRecord {
  Common::ErrorRecord header;
  uint64_t messageRef;
  uint64_t urlRef;
  uint64_t curlErrorRef;
  uint64_t curlCode;
};

static_assert(offsetof(TransportRecord, messageRef) == Common::kMessageRefOffset,
              "the message reference follows the common header");
// The 24 bytes are urlRef, curlErrorRef and curlCode at 8 each; a new field changes this sum.
static_assert(sizeof(TransportRecord) == Common::kMessageRecordHeaderSize + 24, "record layout");

// Valid only for records whose operations are kOps: header is the first member, so both types
// share one address.
const TransportRecord* AsTransport(const Common::ErrorRecord* record) {
  return reinterpret_cast<const TransportRecord*>(record);
}

const char* TextAt(const Common::ErrorRecord* record, uint64_t ref) {
  return static_cast<const char*>(Common::ResolveTextRef(record, ref));
}

// Declared ahead to break a circle: Destroy needs this record's address, and its initializer needs
// kOps, which holds Destroy.
extern TransportRecord g_outOfMemory;

void Destroy(Common::ErrorRecord* record) { RecordBlock::Destroy(record, &g_outOfMemory.header); }

void Message(std::u16string& out, const Common::ErrorRecord* record) {
  const char* text = TextAt(record, AsTransport(record)->messageRef);
  // Messages hold outside bytes (host names, libcurl texts): ill-formed ones are
  // replaced, never decoded.
  out = Text::Utf8ToUtf16(text, Text::Utf8Rules::kReplaceIllFormed);
}

// An unknown name and an absent code both give 0.
uint64_t Number(const Common::ErrorRecord* record, const char* name) {
  const TransportRecord* self = AsTransport(record);
  if (self->curlErrorRef != 0 && std::strcmp(name, "curlCode") == 0) return self->curlCode;
  return 0;
}

const char* Text(const Common::ErrorRecord* record, const char* name) {
  const TransportRecord* self = AsTransport(record);
  if (std::strcmp(name, kModuleParameter) == 0) return kModuleName;
  if (std::strcmp(name, "url") == 0) return TextAt(record, self->urlRef);
  if (std::strcmp(name, "curlError") == 0) return TextAt(record, self->curlErrorRef);
  return nullptr;
}

const char16_t* WideText(const Common::ErrorRecord*, const char*) { return nullptr; }

// Must agree with Text and Number: with a url but no curlError the list leaves out curlCode too,
// as Number would answer 0 for it.
const char* Names(const Common::ErrorRecord* record) {
  const TransportRecord* self = AsTransport(record);
  if (self->curlErrorRef != 0) return self->urlRef != 0 ? kAllNames.text : kCurlNames.text;
  return self->urlRef != 0 ? kUrlNames.text : kModuleParameter;
}

const Common::ErrorRecordOps kOps = {Destroy, RecordBlock::Clone, Message, Number,
                                     Text,    WideText,           Names};

// Shared by every value that could not get a block; its count never drops to 0.
TransportRecord g_outOfMemory = {
    {1, Code::kOutOfMemory, nullptr, &kOps, 0, nullptr, nullptr, 0, sizeof(TransportRecord)},
    0,
    0,
    0,
    0};

// The room Place will use, terminator included: 4 for "abc", 0 for an empty text. The two must
// change together, or Place writes past the block.
uint32_t Measure(const std::string& text) {
  return text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1);
}

// Copies text to the block at offset and returns its reference (0 for empty text).
uint64_t Place(unsigned char* block, uint32_t& offset, const std::string& text) {
  if (text.empty()) return 0;
  uint64_t ref = offset;
  std::memcpy(block + offset, text.c_str(), text.size() + 1);
  offset += static_cast<uint32_t>(text.size() + 1);
  return ref;
}

}  // namespace

// Sizes the whole block first, then fills it. With a 5-character message, no url and a 9-character
// curlError, the texts take 6 + 0 + 10 bytes: the message lands at sizeof(TransportRecord),
// curlError 6 bytes later, and the last terminator ends the block exactly.
Common::Error MakeError(const Common::LineTag& tag, uint32_t code,
                        const ErrorDetails& details) noexcept {
  const std::string& curlError = details.curlError;
  uint32_t size = sizeof(TransportRecord) + Measure(details.message) + Measure(details.url) +
                  Measure(curlError);
  // The nothrow form gives null instead of an exception, which would end the process in a noexcept
  // function.
  auto* block = new (std::nothrow) unsigned char[size];
  if (block == nullptr) return Common::Error(&g_outOfMemory.header);
  auto* record = new (block) TransportRecord{
      {0, code, nullptr, &kOps, tag.site, tag.file, tag.function, tag.line, size}, 0, 0, 0, 0};
  uint32_t offset = sizeof(TransportRecord);
  record->messageRef = Place(block, offset, details.message);
  record->urlRef = Place(block, offset, details.url);
  record->curlErrorRef = Place(block, offset, curlError);
  // A code without its text is dropped: code 7 with an empty curlError is stored as 0.
  record->curlCode = record->curlErrorRef != 0 ? details.curlCode : 0;
  return Common::Error(&record->header);
}

Common::Error MakeError(const Common::LineTag& tag, uint32_t code, const char* message) noexcept {
  // Copying message into a std::string may throw when memory runs out. message must not be null.
  try {
    ErrorDetails details;
    details.message = message;
    return MakeError(tag, code, details);
  } catch (...) {
    return Common::Error(&g_outOfMemory.header);
  }
}

}  // namespace Library
}  // namespace Http
