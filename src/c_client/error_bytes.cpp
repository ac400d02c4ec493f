// The serialized error format, written field by field: little-endian numbers, texts
// with their NUL, each record ended by an empty parameter name.
#include "error_bytes.h"

#include <algorithm>
#include <string_view>

namespace AscC {
namespace {

// Written once, ahead of the first record, and not repeated for the records that follow.
constexpr uint8_t kFormatVersion = 0x01;

// Appends to a vector it does not own, which must outlive it. It doesn't check the order of calls:
// a record is code, site, message, parameters and then EndRecord, and the callers have to keep to
// that.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Number(uint64_t value, int width) {
    // Lowest byte first: 0x1234 with width 4 gives 34 12 00 00. width may be at most 8, since a
    // shift by 64 bits is undefined.
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Text(std::string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
    out_.push_back(0);
  }
  void TextParameter(std::string_view name, char type, std::string_view value) {
    Text(name);
    out_.push_back(static_cast<uint8_t>(type));
    Text(value);
  }
  void NumberParameter(std::string_view name, uint64_t value) {
    Text(name);
    out_.push_back(static_cast<uint8_t>('N'));
    Number(value, 8);
  }
  // Unknown parts are left out rather than written empty. The line goes through uint32_t before it
  // is widened to eight bytes, so a negative one is not sign-extended into the upper half.
  void Origin(const char* file, const char* function, int32_t line) {
    if (file != nullptr) TextParameter("$file", 'A', file);
    if (function != nullptr) TextParameter("$func", 'A', function);
    if (line != 0) NumberParameter("$line", static_cast<uint32_t>(line));
  }
  // The zero stands where the next parameter's name would begin, which is why no parameter may
  // have an empty name.
  void EndRecord() { out_.push_back(0); }

 private:
  std::vector<uint8_t>& out_;
};

// UTF-16 to UTF-8 unit by unit: a surrogate pair gives four bytes, any other unit
// (a lone surrogate too) its own one- to three-byte form.
void AppendUtf8(std::string& out, const char16_t* text) {
  for (; *text != 0; ++text) {
    uint32_t unit = *text;
    // Reading text[1] stays in bounds even at the last unit: it is then the terminating zero,
    // which is not in the low surrogate range.
    if (unit >= 0xD800 && unit <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      // D83D DE00, for example, gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F
      // 98 80. The low unit is then skipped, or it would be written a second time as a lone
      // surrogate.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(text[1]) - 0xDC00);
      ++text;
    }
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (unit >> 18));
      out += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
}

void WriteParameter(ByteWriter& writer, const Common::ErrorRecord* record,
                    const std::string& name) {
  // The type is found by trying: a null from text leads to wideText, and a null from both leads to
  // number, whose answer is taken without a further test.
  if (const char* text = record->ops->text(record, name.c_str())) {
    writer.TextParameter(name, 'A', text);
  } else if (const char16_t* wide = record->ops->wideText(record, name.c_str())) {
    std::string utf8;
    AppendUtf8(utf8, wide);
    writer.TextParameter(name, 'W', utf8);
  } else {
    writer.NumberParameter(name, record->ops->number(record, name.c_str()));
  }
}

void WriteRecord(ByteWriter& writer, const Common::ErrorRecord* record) {
  writer.Number(record->code, 4);
  writer.Number(record->site, 8);
  std::u16string message;
  record->ops->message(message, record);
  std::string utf8;
  AppendUtf8(utf8, message.c_str());
  writer.Text(utf8);
  const std::string_view names = record->ops->names(record);
  size_t start = 0;
  // Splits the comma-separated names. For "a,,b" the starts are 0, 2 and 3: "a" is written, the
  // empty piece is skipped because its name would end the record early, "b" is written, and start
  // 5 ends the loop. An empty list passes once and writes nothing.
  while (start <= names.size()) {
    const size_t comma = std::min(names.find(',', start), names.size());
    if (comma > start)
      WriteParameter(writer, record, std::string(names.substr(start, comma - start)));
    start = comma + 1;
  }
  writer.Origin(record->file, record->function, record->line);
  writer.EndRecord();
}

}  // namespace

std::vector<uint8_t> OwnErrorBytes(const OwnSite& site, uint32_t code, const std::string& message,
                                   const std::string& argument) {
  std::vector<uint8_t> bytes{kFormatVersion};
  ByteWriter writer(bytes);
  writer.Number(code, 4);
  writer.Number(site.code, 8);
  writer.Text(message);
  if (!argument.empty()) writer.TextParameter("argument", 'A', argument);
  writer.TextParameter("$module", 'A', Sites::kModule);
  // An empty function name is turned into null so that Origin leaves out "$func".
  writer.Origin(Sites::kFamily, site.function[0] != 0 ? site.function : nullptr,
                static_cast<int32_t>(site.line));
  writer.EndRecord();
  return bytes;
}

std::vector<uint8_t> ChainBytes(const Common::Error& error) {
  std::vector<uint8_t> bytes{kFormatVersion};
  ByteWriter writer(bytes);
  // An error without a head gives the version byte alone.
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr;
       record = record->next) {
    WriteRecord(writer, record);
  }
  return bytes;
}

}  // namespace AscC
