// Serialized error format: per record the code (4 bytes), site (8 bytes), UTF-8
// message and NUL, then typed parameters (name, NUL, type, value), then a NUL.
// Integers are little-endian.
#include "error_serializer.h"

#include <cstring>
#include <string>

#include "utf.h"

namespace Http {
namespace Library {
namespace {

// Turns a failed error into one byte vector: a version byte, then each record of the chain from
// the head on. SerializeError follows the next links, WriteRecord lays out one record, and
// WriteParameters splits the record's comma-separated name list and has each value written behind
// a type byte. Everything is appended through one Writer that refers to the result vector, so the
// order of calls is the layout.
constexpr uint8_t kVersion = 0x01;
constexpr uint8_t kNarrowText = 'A';
constexpr uint8_t kWideText = 'W';
constexpr uint8_t kNumber = 'N';

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void Byte(uint8_t value) { out_.push_back(value); }

  // Emits the low byte first and drops what lies above the given width: 0x0247 in 4 bytes becomes
  // 47 02 00 00.
  void Integer(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  void Text(const char* text) {
    out_.insert(out_.end(), text, text + std::strlen(text));
    out_.push_back(0);
  }

  void Text(const std::string& text) { Text(text.c_str()); }

  void NarrowParameter(const std::string& name, const char* value) {
    Text(name);
    Byte(kNarrowText);
    Text(value);
  }

  void NumberParameter(const std::string& name, uint64_t value) {
    Text(name);
    Byte(kNumber);
    Integer(value, 8);
  }

 private:
  std::vector<uint8_t>& out_;
};

// The record is asked for narrow text, then for wide text; a name that yields neither is written
// as a number. Wide text is stored as UTF-8 too, so only the type byte tells the two apart.
void WriteParameter(Writer& writer, const Common::ErrorRecord* record, const std::string& name) {
  const Common::ErrorRecordOps* ops = record->ops;
  if (const char* text = ops->text(record, name.c_str())) {
    writer.NarrowParameter(name, text);
  } else if (const char16_t* wide = ops->wideText(record, name.c_str())) {
    writer.Text(name);
    writer.Byte(kWideText);
    writer.Text(Utf16ToUtf8(wide));
  } else {
    writer.NumberParameter(name, ops->number(record, name.c_str()));
  }
}

void WriteParameters(Writer& writer, const Common::ErrorRecord* record) {
  const char* names = record->ops->names(record);
  std::string list = names == nullptr ? std::string() : names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    // Empty names are skipped, since one would read as the NUL that ends the record: "a,,b" gives
    // only a and b.
    if (comma > start) WriteParameter(writer, record, list.substr(start, comma - start));
    start = comma + 1;
  }
}

void WriteRecord(Writer& writer, const Common::ErrorRecord* record) {
  writer.Integer(record->code, 4);
  writer.Integer(record->site, 8);
  std::u16string message;
  record->ops->message(message, record);
  writer.Text(Utf16ToUtf8(message));
  WriteParameters(writer, record);
  if (record->file != nullptr) writer.NarrowParameter("$file", record->file);
  if (record->function != nullptr) writer.NarrowParameter("$func", record->function);
  if (record->line != 0) {
    writer.NumberParameter("$line", static_cast<uint32_t>(record->line));
  }
  writer.Byte(0);
}

}  // namespace

std::vector<uint8_t> SerializeError(const Common::Error& error) {
  std::vector<uint8_t> out;
  // An error that is no failure gives an empty vector, without even the version byte.
  if (!error.IsFailure()) return out;
  Writer writer(out);
  writer.Byte(kVersion);
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr;
       record = record->next) {
    WriteRecord(writer, record);
  }
  return out;
}

}  // namespace Library
}  // namespace Http
