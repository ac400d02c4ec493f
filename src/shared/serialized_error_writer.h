// Writes an error chain in the serialized error format (docs/error-format.md): the
// version byte, then per record its code, site, UTF-8 message and typed parameters.
// Header-only, so that the library and libhttp, which link nothing of each other,
// share one writer. Sink needs Append(const void* data, uint32_t n) (n zero bytes
// when data is null).
#ifndef SHARED_SERIALIZED_ERROR_WRITER_H
#define SHARED_SERIALIZED_ERROR_WRITER_H

#include <cstdint>
#include <cstring>
#include <string>

#include "account_server/error.h"
#include "error_format.h"
#include "utf16_to_utf8.h"

namespace ErrorFormat {

template <typename Sink>
class SerializedErrorWriter {
 public:
  explicit SerializedErrorWriter(Sink& sink) : sink_(sink) {}

  // Nothing for success.
  void Write(const Common::Error& error) {
    if (!error.IsFailure()) return;
    sink_.Append(&kVersion, 1);
    for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr;
         record = record->next) {
      WriteRecord(record);
    }
  }

 private:
  void WriteRecord(const Common::ErrorRecord* record) {
    Integer(record->code, 4);
    Integer(record->site, 8);
    std::u16string message;
    record->ops->message(message, record);
    String(Text::Utf16ToUtf8(message.c_str()));
    NamedParameters(record);
    if (record->file != nullptr) Narrow(kFileParameter, record->file);
    if (record->function != nullptr) Narrow(kFunctionParameter, record->function);
    if (record->line != 0) Number(kLineParameter, static_cast<uint32_t>(record->line));
    sink_.Append(nullptr, 1);
  }

  // Names are comma-separated; empty pieces are skipped.
  void NamedParameters(const Common::ErrorRecord* record) {
    const char* names = record->ops->names(record);
    if (names == nullptr) return;
    for (const char* start = names;;) {
      const char* comma = std::strchr(start, ',');
      const size_t length = comma == nullptr ? std::strlen(start) : comma - start;
      if (length != 0) Parameter(record, std::string(start, length));
      if (comma == nullptr) return;
      start = comma + 1;
    }
  }

  // The type is the first lookup that answers: narrow text, UTF-16 text, number.
  void Parameter(const Common::ErrorRecord* record, const std::string& name) {
    const Common::ErrorRecordOps* ops = record->ops;
    if (const char* text = ops->text(record, name.c_str())) {
      Narrow(name, text);
    } else if (const char16_t* wide = ops->wideText(record, name.c_str())) {
      NameAndType(name, kWideType);
      String(Text::Utf16ToUtf8(wide));
    } else {
      Number(name, ops->number(record, name.c_str()));
    }
  }

  void Narrow(const std::string& name, const char* value) {
    NameAndType(name, kNarrowType);
    sink_.Append(value, static_cast<uint32_t>(std::strlen(value) + 1));
  }

  void Number(const std::string& name, uint64_t value) {
    NameAndType(name, kNumberType);
    Integer(value, 8);
  }

  void NameAndType(const std::string& name, char type) {
    String(name);
    sink_.Append(&type, 1);
  }

  void String(const std::string& text) {
    sink_.Append(text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }

  void Integer(uint64_t value, int width) {
    uint8_t bytes[8];
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    sink_.Append(bytes, static_cast<uint32_t>(width));
  }

  Sink& sink_;
};

template <typename Sink>
void WriteSerializedError(const Common::Error& error, Sink& sink) {
  SerializedErrorWriter<Sink>(sink).Write(error);
}

}  // namespace ErrorFormat

#endif  // SHARED_SERIALIZED_ERROR_WRITER_H
