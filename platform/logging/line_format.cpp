// Formatting log lines and trace events as text.
#include "line_format.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "account_server/error.h"

namespace Logging {
namespace {

// The range of value picks the length: the lead byte holds the top bits and each further byte six
// more. 0x20AC, for example, takes three bytes, E2 82 AC. Surrogates are not filtered out, so a
// lone one gets the three-byte form.
void AppendUtf8(std::string& out, uint32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

std::string ToUtf8(const char16_t* text) {
  std::string out;
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) {
    const uint32_t unit = text[i];
    // Reading one unit ahead stays inside the text: text[i] is not 0 here, so the next unit is at
    // worst the terminator, which fails the low-surrogate test below.
    const uint32_t next = text[i + 1];
    if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
      // then skips the low surrogate, which would otherwise be written a second time.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string Hex(uint64_t value) {
  // "0x", at most 16 digits and the terminator need 19 bytes, so no value is cut.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, value);
  return text;
}

// The head's code and message, then the codes of its causes.
std::string DescribeError(const Common::Error* error) {
  // A null error and an error without a head record both read as "success".
  const Common::ErrorRecord* record = error == nullptr ? nullptr : error->GetHead();
  if (record == nullptr) return "success";
  std::u16string message;
  record->ops->message(message, record);
  std::string out = "error " + Hex(record->code);
  if (!message.empty()) out += ": " + ToUtf8(message.c_str());
  // Causes add their code only. A head 0x10 with message "m" and one cause 0x20 gives "error 0x10:
  // m <- 0x20".
  for (record = record->next; record != nullptr; record = record->next) {
    out += " <- " + Hex(record->code);
  }
  return out;
}

// Needed because building a std::string from a null pointer is undefined.
const char* OrUnknown(const char* text) { return text == nullptr ? "?" : text; }

}  // namespace

std::string TimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // length is where strftime stopped, so the milliseconds overwrite its terminator. The division
  // truncates and %03 keeps leading zeros: 5,999,999 ns gives ".005Z".
  std::snprintf(text + length, sizeof text - length, ".%03ldZ", now.tv_nsec / 1000000);
  return text;
}

std::string FormatLogLine(const Logging_Line& line) {
  return std::string(OrUnknown(line.module)) + " " + std::to_string(line.level) + " " +
         OrUnknown(line.file) + ":" + std::to_string(line.line) + " " + OrUnknown(line.function) +
         ": " + line.text;
}

std::string FormatTraceEvent(const Logging_TraceEvent& event) {
  std::string out = "trace " + std::to_string(event.level) + " " + std::to_string(event.category) +
                    "/" + std::to_string(event.code) + " " + std::to_string(event.context) + " ";
  // kind decides which field of the event is read. A kind outside these three leaves just the
  // prefix, such as "trace 4 1/7 9 " for level 4, category 1, code 7 and context 9.
  switch (event.kind) {
    case Logging_TraceKindText:
      return out + ToUtf8(event.text);
    case Logging_TraceKindData:
      return out + "data " + std::to_string(event.values[0]) + " " +
             std::to_string(event.values[1]) + " " + std::to_string(event.values[2]);
    case Logging_TraceKindError:
      return out + DescribeError(event.error);
  }
  return out;
}

}  // namespace Logging
