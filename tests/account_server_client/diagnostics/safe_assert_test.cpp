// The assertion handler: mode parsing, backtrace line formatting, and each mode's
// outputs in a child process of its own (the mode is fixed at the first assertion).
#include "diagnostics/safe_assert.h"

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/assertion_mode.h"
#include "diagnostics/backtrace_lines.h"
#include "support/forked_child.h"
#include "support/log_capture.h"

namespace {

using TestSupport::ChildResult;
using TestSupport::RunInChild;
namespace Mode = Common::AssertionMode;

// The line expected for AssertInChild's default condition, with the file and line number it
// passes; it has no newline.
constexpr char kLine[] = "Assertion failed: count == 1, file core/test/check.cpp, line 12";

// Splits at newlines and drops them. A final newline adds no empty element, so "a\nb\n" gives two
// lines, and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  // Keeps the low byte of each unit, which undoes the one-unit-per-byte widening that TraceEvent
  // applies.
  for (char16_t unit : text) out.push_back(static_cast<char>(unit));
  return out;
}

// Sets the variables (null: unset), fails one check while capturing trace events,
// and reports the events' texts, one per line, each prefixed with its values.
ChildResult AssertInChild(const char* mode, const char* logFile = nullptr,
                          const std::string& condition = "count == 1") {
  // The variables are set inside the child, so this process keeps its own environment and its own
  // assertion mode. The arguments are captured by value.
  return RunInChild([=] {
    mode != nullptr ? setenv("VELMORA_SAFE_ASSERT", mode, 1) : unsetenv("VELMORA_SAFE_ASSERT");
    logFile != nullptr ? setenv("VELMORA_SAFE_ASSERT_LOGFILE", logFile, 1)
                       : unsetenv("VELMORA_SAFE_ASSERT_LOGFILE");
    // The capture has to exist before the check fails, or the events would not be recorded.
    TestSupport::LogCapture capture;
    Common::SafeAssert(condition.c_str(), "core/test/check.cpp", 12);
    // Reached only when SafeAssert returns, so this first line of the report is the evidence that
    // Returned looks for.
    std::string report = "returned\n";
    for (const TestSupport::CapturedEvent& event : capture.Events()) {
      // The record separator ends each event because a backtrace event contains newlines of its
      // own. A text "a" with level 5, category 0 and code 27 becomes "event 5 0 27:a".
      report += "event " + std::to_string(event.level) + " " + std::to_string(event.category) +
                " " + std::to_string(event.code) + ":" + Narrow(event.text) + "\x1E";
    }
    return report;
  });
}

std::vector<std::string> Events(const ChildResult& result) {
  std::vector<std::string> events;
  // Skips the "returned" line; what follows is a run of events, each ended by a separator.
  size_t start = result.report.find('\n') + 1;
  while (start < result.report.size()) {
    const size_t end = result.report.find('\x1E', start);
    events.push_back(result.report.substr(start, end - start));
    start = end + 1;
  }
  return events;
}

bool Returned(const ChildResult& result) {
  // rfind with position 0 can match only at the start, so this is a prefix test on the report.
  return result.ExitedWith(0) && result.report.rfind("returned\n", 0) == 0;
}

// Numbers are read as hexadecimal with or without a prefix, so "20" is 0x20. Tokens are
// case-sensitive and separated by spaces, and an unknown one turns the whole mode off. The log
// destination flag survives that: "log bogus" has met "log" before failing and keeps it, while
// "bogus log" stops too early to set it.
TEST(AssertionMode, ParsesNumbersAndTokens) {
  const struct {
    const char* value;
    uint32_t mode;
    bool readsLog;
  } cases[] = {
      {"4e", 0x4E, true},
      {"0x4e", 0x4E, true},
      {"0X4E", 0x4E, true},
      {"0x24", 0x24, true},
      {"20", 0x20, false},
      {"-1", Mode::kOff, true},
      {"0", Mode::kOff, false},  // not a mode number, and not a token either
      {"log", Mode::kLog, true},
      {"log  event", Mode::kLog | Mode::kEvent, true},
      {" stack", Mode::kStack, false},
      {"abort", Mode::kAbort, false},
      {"break msgbox debug", Mode::kBreak | Mode::kMsgBox | Mode::kDebug, false},
      {"log bogus", Mode::kOff, true},
      {"bogus log", Mode::kOff, false},
      {"LOG", Mode::kOff, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Mode::Parsed parsed = Mode::Parse(c.value);
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_EQ(parsed.readsLogDestination, c.readsLog);
  }
}

TEST(AssertionMode, OnlyTheFirst127BytesAreTokens) {
  // 3 + 124 = 127 bytes come before "abort", so the token starts just past the limit and is not
  // seen.
  std::string value = "log" + std::string(124, ' ') + "abort";
  EXPECT_EQ(Mode::Parse(value.c_str()).mode, Mode::kLog);
  // 3 + 119 + 5 = 127 bytes, so "abort" ends exactly at the limit and still counts.
  value = "log" + std::string(119, ' ') + "abort";
  EXPECT_EQ(Mode::Parse(value.c_str()).mode, Mode::kLog | Mode::kAbort);
}

// Pads on the right and never shortens, as text longer than its column is expected to appear
// whole.
std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The columns are 30 wide for the module, 40 for the function and 6 for the offset. Without an
// offset the plus sign becomes a blank, so the columns stay aligned. A plus sign in the module
// path, as in "./a+b", is not taken for the offset. Text without an opening parenthesis followed
// by a closing one is kept whole and padded to 40.
TEST(BacktraceLines, SplitsDemanglesAndAligns) {
  const struct {
    const char* symbol;
    std::string line;
  } cases[] = {
      {"./prog(_ZN6Common3FooEv+0x1d) [0x55d0]", Pad("./prog", 30) + " ( " +
                                                     Pad("Common::Foo()", 40) + "  + " +
                                                     Pad("0x1d", 6) + ")  [0x55d0]"},
      {"/lib/libc.so.6(+0x271ca) [0x7f00]", Pad("/lib/libc.so.6", 30) + " ( " + Pad("", 40) +
                                                "  + " + Pad("0x271ca", 6) + ")  [0x7f00]"},
      {"./prog(main) [0x1]",
       Pad("./prog", 30) + " ( " + Pad("main", 40) + "    " + Pad("", 6) + ")  [0x1]"},
      {"./a+b(_Z1fv) [0x1]",
       Pad("./a+b", 30) + " ( " + Pad("f()", 40) + "    " + Pad("", 6) + ")  [0x1]"},
      {"m(not_mangled+0x1) r",
       Pad("m", 30) + " ( " + Pad("not_mangled", 40) + "  + " + Pad("0x1", 6) + ")  r"},
      {"[0x1234]", Pad("[0x1234]", 40)},
      {"x)y(z", Pad("x)y(z", 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(Common::FormatBacktraceLine(c.symbol), c.line);
  }
}

TEST(SafeAssert, DefaultWritesLineAndBacktraceAndSendsBothAsEvents) {
  const ChildResult result = AssertInChild(nullptr);
  ASSERT_TRUE(Returned(result)) << result.Describe();
  const std::vector<std::string> lines = SplitLines(result.err);
  // One assertion line and at least one backtrace line; the depth of the stack is not fixed.
  ASSERT_GE(lines.size(), 2u) << result.err;
  EXPECT_EQ(lines[0], kLine);
  const std::vector<std::string> events = Events(result);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], std::string("event 5 0 27:") + kLine);
  std::string joined;
  // Joins the backtrace lines with newlines between them and none at the end, which is the form in
  // which the second event carries them.
  for (size_t i = 1; i < lines.size(); ++i) joined += (i > 1 ? "\n" : "") + lines[i];
  EXPECT_EQ(events[1], "event 5 0 27:" + joined) << "the backtrace lines, as written";
}

TEST(SafeAssert, LogEventStackBehavesLikeTheDefault) {
  const ChildResult result = AssertInChild("log event stack");
  ASSERT_TRUE(Returned(result)) << result.Describe();
  EXPECT_EQ(SplitLines(result.err)[0], kLine);
  EXPECT_GE(SplitLines(result.err).size(), 2u);
  EXPECT_EQ(Events(result).size(), 2u);
}

// "stack" alone prints nothing and sends nothing; it adds a backtrace only to an output that is
// also chosen. "break" and "msgbox" alone return here because no debugger is attached. "log bogus"
// writes nothing, since the bad token discards "log" as well.
TEST(SafeAssert, ModesWithoutAbortReturn) {
  const struct {
    const char* mode;
    std::string err;
    size_t events;
  } cases[] = {
      {"log", std::string(kLine) + "\n", 0},
      {"event", "", 1},
      {"stack", "", 0},
      {"debug", "", 0},
      {"log bogus", "", 0},
      {"0", "", 0},
      {"-1", "", 0},
      {"break", "", 0},
      {"msgbox", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ChildResult result = AssertInChild(c.mode);
    EXPECT_TRUE(Returned(result)) << result.Describe();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Events(result).size(), c.events);
  }
}

// Without a debugger "msgbox abort" ends in the abort; under a tracer the same mode traps and
// returns. The row "0x24" shows that the line is written before the process dies.
TEST(SafeAssert, AbortModes) {
  const struct {
    const char* mode;
    std::string err;
  } cases[] = {
      {"abort", ""},
      {"0x24", std::string(kLine) + "\n"},
      {"msgbox abort", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ChildResult result = AssertInChild(c.mode);
    EXPECT_TRUE(result.KilledBy(SIGABRT)) << result.Describe();
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(SafeAssert, LogFileDestinations) {
  const std::string path = TestSupport::TemporaryPath("assert.log");
  {
    // Gives the file earlier content, so that a handler that truncated it would be noticed.
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("earlier\n", file);
    std::fclose(file);
  }
  ChildResult result = AssertInChild("log", path.c_str());
  EXPECT_TRUE(Returned(result)) << result.Describe();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(TestSupport::ReadFile(path), std::string("earlier\n") + kLine + "\n") << "appended";
  unlink(path.c_str());

  // "stdout" is a special name for the standard output stream and not a file to create.
  result = AssertInChild("log", "stdout");
  EXPECT_EQ(result.out, std::string(kLine) + "\n");
  EXPECT_EQ(result.err, "");

  result = AssertInChild("log", "/nonexistent/dir/file.log");
  EXPECT_EQ(result.err, std::string(kLine) + "\n") << "an unopenable file keeps standard error";

  // The file was unlinked above, so the handler creates it again and it holds just this one line.
  result = AssertInChild("0x24", path.c_str());
  EXPECT_TRUE(result.KilledBy(SIGABRT)) << result.Describe();
  EXPECT_EQ(TestSupport::ReadFile(path), std::string(kLine) + "\n") << "written before the abort";
  unlink(path.c_str());
}

// The prefix "Assertion failed: " takes 18 bytes, which leaves room for 521 of the 600 condition
// bytes. The file and line number that would follow are cut off too.
TEST(SafeAssert, LongTextIsCutTo539Bytes) {
  const ChildResult result = AssertInChild("log", nullptr, std::string(600, 'c'));
  const std::vector<std::string> lines = SplitLines(result.err);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 539u);
  EXPECT_EQ(lines[0], ("Assertion failed: " + std::string(600, 'c')).substr(0, 539));
}

// This asks about the test process itself, so the test expects that the tests are not run under a
// tracer.
TEST(SafeAssert, NoDebuggerByDefault) { EXPECT_FALSE(Common::IsDebuggerAttached()); }

// A child traced by this process: the trap stops it, the parent lets it go on, and
// the handler returns instead of aborting.
TEST(SafeAssert, WithADebuggerMsgboxTrapsAndReturns) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Exit code 77 tells the parent that tracing is forbidden here, which becomes a skip and not a
    // failure.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    // Stops the child once so that the parent sees a first stop and resumes it before the handler
    // runs.
    raise(SIGSTOP);
    setenv("VELMORA_SAFE_ASSERT", "msgbox abort", 1);
    // Its own exit code separates a tracer that was not detected from a handler that did not
    // return.
    if (!Common::IsDebuggerAttached()) _exit(3);
    Common::SafeAssert("x", "f", 1);
    _exit(0);
  }
  int status = 0;
  std::vector<int> stops;
  // waitpid reports a stop for each signal the traced child receives. The loop ends when the child
  // exits or is killed, and status then holds that final state.
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    stops.push_back(WSTOPSIG(status));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);  // the signal is not delivered
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "ptrace is not allowed here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // The first stop is the child's own SIGSTOP and the second is the handler's trap. An abort after
  // it would have added a SIGABRT stop.
  EXPECT_EQ(stops, (std::vector<int>{SIGSTOP, SIGTRAP}));
}

}  // namespace
