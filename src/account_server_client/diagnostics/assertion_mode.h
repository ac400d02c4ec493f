// The outputs of the assertion handler as a set of flags, and how a
// VELMORA_SAFE_ASSERT value selects them.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_ASSERTION_MODE_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_ASSERTION_MODE_H

#include <cstdint>

namespace Common {
namespace AssertionMode {

constexpr uint32_t kBreak = 0x01;   // trap if a debugger is attached
constexpr uint32_t kDebug = 0x02;   // no output of its own; counts for kStack
constexpr uint32_t kLog = 0x04;     // the text as a line to the log destination
constexpr uint32_t kEvent = 0x08;   // the text as a trace event
constexpr uint32_t kMsgBox = 0x10;  // as kBreak
constexpr uint32_t kAbort = 0x20;   // abort at the end
constexpr uint32_t kStack = 0x40;   // a backtrace, with kDebug, kLog or kEvent
constexpr uint32_t kOff = 0xFFFFFFFF;
constexpr uint32_t kDefault = kDebug | kLog | kEvent | kStack;

struct Parsed {
  uint32_t mode;
  bool readsLogDestination;  // the log destination variable is to be read
};

// value is non-empty. A hexadecimal number (with or without 0x) other than 0 is
// the mode itself; otherwise space-separated tokens ("break", "debug", "log",
// "event", "msgbox", "abort", "stack") are combined, and any other token turns
// the handler off.
Parsed Parse(const char* value);

}  // namespace AssertionMode
}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_ASSERTION_MODE_H
