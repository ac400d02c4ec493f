// The soft assertion of internal consistency checks. A failed check is reported
// through one handler whose outputs (a line, a trace event, a backtrace, a trap
// into an attached debugger, an abort) VELMORA_SAFE_ASSERT selects at the first
// failed check; VELMORA_SAFE_ASSERT_LOGFILE picks where lines go. By default the
// handler writes the line and a backtrace to standard error, sends both as trace
// events, and the caller goes on.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_SAFE_ASSERT_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_SAFE_ASSERT_H

#include <cstdint>

namespace Common {

// The trace event values of assertion events.
constexpr int32_t kAssertionEventLevel = 5;
constexpr uint32_t kAssertionEventCategory = 0;
constexpr uint32_t kAssertionEventCode = 27;

// Longest assertion text, its terminator included; longer texts are cut.
constexpr int kAssertionTextSize = 540;

// Reports "Assertion failed: <condition>, file <file>, line <line>" and returns
// (unless the mode aborts).
void SafeAssert(const char* condition, const char* file, int line);

// Applies the mode to text (null: only the backtrace and the final actions).
void HandleAssertion(const char* text);

// True when the process has a tracer ("TracerPid" in /proc/self/status).
bool IsDebuggerAttached();

}  // namespace Common

using Common::SafeAssert;

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_SAFE_ASSERT_H
