// The assertion handler: one-time set-up from the environment, the log
// destination, the event and backtrace outputs, trap and abort.
#include "diagnostics/safe_assert.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/assertion_mode.h"
#include "diagnostics/backtrace_lines.h"
#include "diagnostics/checked_close.h"
#include "diagnostics/trace_event.h"

namespace Common {
namespace {

// Turns a failed check into the outputs that the mode bits ask for. SafeAssert formats the text
// and hands it to HandleAssertion, which runs the set-up once, then writes the line, sends the
// event, reports the backtrace and finally traps or aborts. The mode, destination and log file are
// globals filled during that set-up, so later changes to the environment have no effect.
constexpr int kMaxFrames = 32;
// The handler's own frames (HandleAssertion and SafeAssert) are not reported.
constexpr int kSkippedFrames = 2;
constexpr size_t kStatusReadSize = 1024;

enum class Destination { kStdout, kStderr, kFile };

// Fixed by the one-time set-up, only read afterwards.
uint32_t g_Mode = AssertionMode::kDefault;
Destination g_Destination = Destination::kStderr;
FILE* g_LogFile = nullptr;
std::once_flag g_SetUpOnce;

void CloseLogFile() {
  FILE* file = g_LogFile;
  // Cleared before the close, so a line written later during exit finds no stream and is dropped.
  g_LogFile = nullptr;
  CheckedFileClose(file);
}

// A file that cannot be opened leaves the destination as it was.
void ReadLogDestination() {
  const char* value = std::getenv("VELMORA_SAFE_ASSERT_LOGFILE");
  if (value == nullptr) return;
  if (std::strcmp(value, "stdout") == 0) {
    g_Destination = Destination::kStdout;
  } else if (std::strcmp(value, "stderr") == 0) {
    g_Destination = Destination::kStderr;
  } else if (FILE* file = std::fopen(value, "a")) {
    g_LogFile = file;
    g_Destination = Destination::kFile;
  }
}

void SetUp() {
  g_LogFile = nullptr;
  const char* value = std::getenv("VELMORA_SAFE_ASSERT");
  // Unset or empty keeps the default mode, and then the log destination variable is not read
  // either.
  if (value != nullptr && *value != 0) {
    const AssertionMode::Parsed parsed = AssertionMode::Parse(value);
    g_Mode = parsed.mode;
    if (parsed.readsLogDestination) ReadLogDestination();
  }
  std::atexit(CloseLogFile);
}

// Flushed at once: the handler may abort right after writing.
void WriteLine(const char* text) {
  FILE* stream = g_Destination == Destination::kStdout   ? stdout
                 : g_Destination == Destination::kStderr ? stderr
                                                         : g_LogFile;
  if (stream == nullptr) return;
  std::fprintf(stream, "%s\n", text);
  std::fflush(stream);
}

void SendEvent(const char* text) {
  if (g_AssertionEventHook != nullptr) {
    g_AssertionEventHook(kAssertionEventLevel, kAssertionEventCategory, kAssertionEventCode, text);
  }
}

void ReportBacktrace(void* const* frames, int count, bool log, bool event) {
  std::string joined;
  const std::vector<std::string> lines = BacktraceLines(frames, count);
  // The log gets the lines one by one, while the event carries them joined by newlines. Of 32
  // lines the first 2 are dropped, leaving 30.
  for (size_t i = kSkippedFrames; i < lines.size(); ++i) {
    if (log) WriteLine(lines[i].c_str());
    if (!event) continue;
    if (!joined.empty()) joined += '\n';
    joined += lines[i];
  }
  if (event) SendEvent(joined.c_str());
}

bool Has(uint32_t mode, uint32_t bits) { return (mode & bits) != 0; }

}  // namespace

// Not inlined, so that the frames skipped in the backtrace are always the handler's.
__attribute__((noinline)) void SafeAssert(const char* condition, const char* file, int line) {
  char text[kAssertionTextSize];
  const int length = std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d",
                                   condition != nullptr ? condition : "(null)",
                                   file != nullptr ? file : "(null)", line);
  // Overlong text arrives cut but terminated. Only a formatting error gives a negative length, and
  // then the backtrace and the final actions still run without a text.
  HandleAssertion(length < 0 ? nullptr : text);
}

__attribute__((noinline)) void HandleAssertion(const char* text) {
  using namespace AssertionMode;
  std::call_once(g_SetUpOnce, SetUp);
  const uint32_t mode = g_Mode;
  if (mode == kOff) return;
  const bool log = Has(mode, kLog);
  const bool event = Has(mode, kEvent);
  if (text != nullptr) {
    if (log) WriteLine(text);
    if (event) SendEvent(text);
  }
  if (Has(mode, kStack) && Has(mode, kDebug | kLog | kEvent)) {
    void* frames[kMaxFrames];
    // Captured here rather than inside ReportBacktrace, whose own frame would otherwise count
    // among the two skipped.
    ReportBacktrace(frames, backtrace(frames, kMaxFrames), log, event);
  }
  // SIGTRAP would by default end a process that has no debugger, hence the check. Because of the
  // return, a mode with both break and abort bits does not abort under a debugger.
  if (Has(mode, kMsgBox | kBreak) && IsDebuggerAttached()) {
    std::raise(SIGTRAP);
    return;
  }
  if (Has(mode, kAbort)) std::abort();
}

bool IsDebuggerAttached() {
  const int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return false;
  char status[kStatusReadSize + 1];
  const ssize_t count = read(fd, status, kStatusReadSize);
  CheckedClose(fd);
  if (count <= 0) return false;
  // The read leaves one spare byte for this terminator, which strstr and atoi need.
  status[count] = 0;
  const char* tracer = std::strstr(status, "TracerPid:");
  // atoi skips the blank after the colon: 0 means no tracer, 4321 means that process 4321 is
  // tracing.
  return tracer != nullptr && std::atoi(tracer + std::strlen("TracerPid:")) != 0;
}

}  // namespace Common
