// Rendering error records as text: code, message, site, file, function and every
// named parameter of each record, numbers in hexadecimal.
#include "errors/render_error.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "errors/utf.h"

namespace Common {
namespace {

// Texts that are not parameter values (numbers, file and function names,
// parameter names) are widened byte by byte, without UTF-8 decoding.
std::u16string Widen(const char* text, size_t length) {
  std::u16string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, where a
    // signed char would sign-extend to 0xFFE9.
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  }
  return out;
}

std::u16string Widen(const char* text) { return Widen(text, std::strlen(text)); }

std::u16string Hex(uint64_t value) {
  // The longest value needs 19 bytes: "0x", 16 digits and the NUL.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, value);
  return Widen(text);
}

std::u16string Decimal(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIu64, value);
  return Widen(text);
}

// A line feed, "| ", the label and ": ".
std::u16string Field(const std::u16string& label) { return u"\n| " + label + u": "; }

// The number is the fallback once both text lookups give null, so a name that neither knows still
// gets a hexadecimal value. An empty text is not null and renders as nothing after the label.
std::u16string ParameterValue(const ErrorRecord* record, const char* name) {
  if (const char16_t* wide = record->ops->wideText(record, name)) return IndentLines(wide);
  if (const char* text = record->ops->text(record, name)) return IndentLines(Utf8ToUtf16(text));
  return Hex(record->ops->number(record, name));
}

// Every comma-separated piece is a name, empty pieces included.
std::u16string RenderParameters(const ErrorRecord* record) {
  std::u16string out;
  const char* names = record->ops->names(record);
  // Without this return an empty list would reach the loop and count as one parameter with an
  // empty name.
  if (names == nullptr || *names == 0) return out;
  const char* start = names;
  while (true) {
    const char* comma = std::strchr(start, ',');
    // The last piece has no comma and runs to the terminator: "a,,b" gives lengths 1, 0 and 1.
    const size_t length = comma == nullptr ? std::strlen(start) : comma - start;
    const std::string name(start, length);
    out += Field(Widen(name.c_str())) + ParameterValue(record, name.c_str());
    if (comma == nullptr) return out;
    start = comma + 1;
  }
}

std::u16string RenderLocation(const ErrorRecord* record) {
  // The "line" label carries the record's site; the source line number follows the file name
  // below.
  std::u16string out = Field(u"line") + Hex(record->site);
  if (record->file != nullptr) {
    // Narrowing to 32 bits first stops a negative line from widening to 64 bits: -1 prints as
    // 4294967295.
    out +=
        Field(u"file") + Widen(record->file) + u":" + Decimal(static_cast<uint32_t>(record->line));
  }
  if (record->function != nullptr) out += Field(u"function") + Widen(record->function);
  return out;
}

}  // namespace

std::u16string IndentLines(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t unit : text) {
    out.push_back(unit);
    // "a\nb" becomes "a\n| b", and a text ending in a line feed ends in "| ".
    if (unit == u'\n') out += u"| ";
  }
  return out;
}

std::u16string RenderError(const Error& error, bool first) {
  std::u16string out = first ? u"Error " : u"\n| error ";
  const ErrorRecord* record = error.GetHead();
  // A success value has no record and gives "Error 0x0", then "| line: 0x0".
  if (record == nullptr) return out + Hex(0) + Field(u"line") + Hex(0);
  out += Hex(record->code);
  std::u16string message;
  record->ops->message(message, record);
  if (!message.empty()) out += u": " + IndentLines(message);
  return out + RenderLocation(record) + RenderParameters(record);
}

std::u16string RenderErrorChain(const Error& error) {
  std::u16string out = RenderError(error, true);
  for (Error next = error.GetNext(); next.IsFailure(); next = next.GetNext()) {
    // The "\n|" here and the line feed that opens a later record's text together make the
    // separator line "|".
    out += u"\n|" + RenderError(next, false);
  }
  return out;
}

}  // namespace Common
