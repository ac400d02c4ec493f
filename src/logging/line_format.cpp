// Formatting log lines and trace events as text.
#include "line_format.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "account_server/error.h"
#include "shared/utf16_to_utf8.h"

namespace Logging {
namespace {

// The longest result is "0x" plus 16 digits and the terminator, 19 bytes, so 24 cannot truncate.
std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, value);
  return text;
}

// The head's code and message, then the codes of its causes.
std::string DescribeError(const Common::Error* error) {
  // A null error and an error without records both read as success, so callers need not check
  // first.
  const Common::ErrorRecord* record = error == nullptr ? nullptr : error->GetHead();
  if (record == nullptr) return "success";
  std::u16string message;
  record->ops->message(message, record);
  std::string out = "error " + Hex(record->code);
  if (!message.empty()) out += ": " + Text::Utf16ToUtf8(message.c_str());
  // Causes add their codes only, not their messages: a head 0x5 with message "no route" and one
  // cause 0x7 gives "error 0x5: no route <- 0x7".
  for (record = record->next; record != nullptr; record = record->next) {
    out += " <- " + Hex(record->code);
  }
  return out;
}

const char* OrUnknown(const char* text) { return text == nullptr ? "?" : text; }

}  // namespace

std::string TimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // Appends at the offset strftime returned, 19 for a four-digit year. The division truncates, so
  // 45999999 ns gives ".045Z"; the zero padding keeps the fraction at three digits.
  std::snprintf(text + length, sizeof text - length, ".%03ldZ", now.tv_nsec / 1000000);
  return text;
}

std::string FormatLogLine(const Logging_Line& line) {
  // The leading std::string makes each + a concatenation rather than pointer arithmetic. Module,
  // file and function may be null, but line.text must not be.
  return std::string(OrUnknown(line.module)) + " " + std::to_string(line.level) + " " +
         OrUnknown(line.file) + ":" + std::to_string(line.line) + " " + OrUnknown(line.function) +
         ": " + line.text;
}

std::string FormatTraceEvent(const Logging_TraceEvent& event) {
  // Level 2, category 7, code 12 and context 5 give "trace 2 7/12 5 ", to which the switch adds
  // the part that depends on the kind.
  std::string out = "trace " + std::to_string(event.level) + " " + std::to_string(event.category) +
                    "/" + std::to_string(event.code) + " " + std::to_string(event.context) + " ";
  switch (event.kind) {
    case Logging_TraceKindText:
      return out + Text::Utf16ToUtf8(event.text);
    case Logging_TraceKindData:
      return out + "data " + std::to_string(event.values[0]) + " " +
             std::to_string(event.values[1]) + " " + std::to_string(event.values[2]);
    case Logging_TraceKindError:
      return out + DescribeError(event.error);
  }
  // Reached only for a kind outside the enumeration: the event still yields its common part.
  return out;
}

}  // namespace Logging
