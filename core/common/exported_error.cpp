// Serializes an error chain into the bytes of an exported error handle: a version
// byte, then per record its code, site, UTF-8 message and typed parameters (the
// format is described in docs/error-format.md).
#include "core/common/exported_error.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/common/dynamic_buffer.h"
#include "core/common/utf.h"

namespace Common {
namespace {

// Flattens a chain of error records into one byte buffer that a heap-allocated handle takes over.
// ToExportedError writes the version once and walks the chain from its head; AppendRecord then
// emits each record's parts in the fixed order a reader relies on. Integers go out lowest byte
// first and texts carry their terminator instead of a length.
constexpr uint8_t kFormatVersion = 0x01;
constexpr char kNarrowType = 'A';
constexpr char kWideType = 'W';
constexpr char kNumberType = 'N';

void AppendText(Buffer& out, const char* text) {
  out.Append(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void AppendText(Buffer& out, const std::string& text) {
  out.Append(text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

void AppendNumber(Buffer& out, uint64_t value) {
  uint8_t bytes[8];
  // Shifting makes the byte order independent of the machine: 0x0102 becomes 02 01 and six zero
  // bytes.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  out.Append(bytes, sizeof bytes);
}

void AppendNameAndType(Buffer& out, const std::string& name, char type) {
  AppendText(out, name);
  out.Append(&type, 1);
}

// The type is the first lookup that answers: narrow text, UTF-16 text, number.
void AppendParameter(Buffer& out, const ErrorRecord* record, const std::string& name) {
  const ErrorRecordOps* ops = record->ops;
  // Only a null pointer moves on to the next lookup, so an empty string is still written as narrow
  // text. The number lookup has no such test: a name without any text is written as whatever
  // number it returns.
  if (const char* text = ops->text(record, name.c_str())) {
    AppendNameAndType(out, name, kNarrowType);
    AppendText(out, text);
  } else if (const char16_t* wide = ops->wideText(record, name.c_str())) {
    AppendNameAndType(out, name, kWideType);
    AppendText(out, Utf16ToUtf8(wide));
  } else {
    AppendNameAndType(out, name, kNumberType);
    AppendNumber(out, ops->number(record, name.c_str()));
  }
}

// Names are comma-separated; empty pieces are skipped.
void AppendNamedParameters(Buffer& out, const ErrorRecord* record) {
  const char* names = record->ops->names(record);
  if (names == nullptr) return;
  const char* start = names;
  while (true) {
    const char* comma = std::strchr(start, ',');
    const size_t length = comma == nullptr ? std::strlen(start) : comma - start;
    // An empty name would look like the end of the record's parameter list.
    if (length != 0) AppendParameter(out, record, std::string(start, length));
    if (comma == nullptr) return;
    start = comma + 1;
  }
}

// Location entries share the parameters' layout, so a reader needs no special case for them; unset
// ones are left out.
void AppendLocation(Buffer& out, const ErrorRecord* record) {
  if (record->file != nullptr) {
    AppendNameAndType(out, "$file", kNarrowType);
    AppendText(out, record->file);
  }
  if (record->function != nullptr) {
    AppendNameAndType(out, "$func", kNarrowType);
    AppendText(out, record->function);
  }
  if (record->line != 0) {
    AppendNameAndType(out, "$line", kNumberType);
    // Going through 32 bits keeps the upper four of the eight bytes zero.
    AppendNumber(out, static_cast<uint32_t>(record->line));
  }
}

void AppendRecord(Buffer& out, const ErrorRecord* record) {
  uint8_t code[4];
  for (int i = 0; i < 4; ++i) code[i] = static_cast<uint8_t>(record->code >> (8 * i));
  out.Append(code, sizeof code);
  AppendNumber(out, record->site);
  std::u16string message;
  record->ops->message(message, record);
  AppendText(out, Utf16ToUtf8(message));
  AppendNamedParameters(out, record);
  AppendLocation(out, record);
  // This single byte stands where another parameter's name would begin, and so closes the record.
  out.Append(nullptr, 1);
}

}  // namespace

AccountServer_Error* ToExportedError(const Error& error) {
  // Success is exported as a null handle, so callers test the pointer alone.
  if (error.GetCode() == 0) return nullptr;
  DynamicBuffer bytes;
  bytes.Append(&kFormatVersion, 1);
  for (const ErrorRecord* record = error.GetHead(); record != nullptr; record = record->next) {
    AppendRecord(bytes, record);
  }
  auto handle = std::make_unique<AccountServer_Error>();
  // The size is read before Release gives up the bytes it describes.
  handle->size = bytes.Size();
  handle->data = bytes.Release();
  // Ownership passes to the caller, who frees the handle with AccountServer_DeleteError.
  return handle.release();
}

}  // namespace Common
