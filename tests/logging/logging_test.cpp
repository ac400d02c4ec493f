// liblogging itself: line tags, the written line format, the file and level
// variables (read once per process, so each case runs in a child), one write per
// line under concurrency, the sink and the tracer entries.
#include "logging/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "account_server/error.h"
#include "support/forked_child.h"
#include "support/log_capture.h"

namespace {

// Exercises the logger at two levels. The plain tests install a capturing sink and look at the
// structured lines it receives. The environment tests run their statements in a child process and
// compare its whole standard error, or the log file it leaves, with patterns. Parent and child
// have to agree on that file, so its path travels in an environment variable.
void Log(const char* module, int32_t level, Logging_LineTag tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Logging_LogWithTag(module, level, tag, format, args);
  va_end(args);
}

// A last piece without a newline still counts as a line, and a newline at the end adds no empty
// one: "a\nb" and "a\nb\n" both give two lines. Empty text gives none, which is how LinesMatch({})
// demands a silent standard error.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

const std::string kTime = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";

TEST(Logging, LineTagsStandForTheirPlace) {
  static const char kFile[] = "a/file";
  static const char kFunction[] = "Function";
  const Logging_LineTag first = Logging_BuildLineTag(kFile, kFunction, 10);
  const Logging_LineTag again = Logging_BuildLineTag(kFile, kFunction, 11);
  EXPECT_EQ(first.words[0], again.words[0]) << "the same file gets the same number";
  // The third word carries the line number unchanged, while the file is replaced by a number that
  // the logger can turn back into the name.
  EXPECT_EQ(first.words[2], 10u);
  TestSupport::LogCapture capture;
  Log("m", 3, first, "x");
  Log("m", 3, Logging_BuildLineTag(nullptr, nullptr, 0), "y");
  // Made by hand with numbers no call of Logging_BuildLineTag returned here. The line number needs
  // no lookup and so still comes through as 5.
  Log("m", 3, Logging_LineTag{{0xFFFFFF, 0xFFFFFF, 5}}, "z");
  const std::vector<TestSupport::CapturedLine> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].file, kFile);
  EXPECT_EQ(lines[0].function, kFunction);
  EXPECT_EQ(lines[1].file, "");
  EXPECT_EQ(lines[2].file, "") << "a tag liblogging did not make has no place";
  EXPECT_EQ(lines[2].line, 5);
}

TEST(Logging, SinkReceivesEveryLevelAndLongTexts) {
  TestSupport::LogCapture capture;
  // Long enough to show that formatting does not cut the text at a small fixed buffer; the "|-7"
  // after it proves that the end arrived.
  const std::string longText(5000, 'q');
  // Level 0 reaches the sink, although the standard error test below shows level 1 being dropped
  // when no level is set.
  Log("m", 0, Logging_BuildLineTag("f", "g", 1), "%s|%d", longText.c_str(), -7);
  const std::vector<TestSupport::CapturedLine> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 0);
  EXPECT_EQ(lines[0].text, longText + "|-7");
}

// The variables are read once per process: these cases run in re-executed
// children, which take the parent's environment and, through it, its paths.
class LoggingEnvironmentDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    // In this style the child starts the test program anew and runs the test from its beginning up
    // to the EXPECT_EXIT statement, so nothing read or cached in the parent carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("ASC_LOG_FILE");
    unsetenv("ASC_LOG_LEVEL");
  }
  void TearDown() override {
    unsetenv("ASC_LOG_FILE");
    unsetenv("ASC_LOG_LEVEL");
    unsetenv("ASC_TEST_LOG_PATH");
  }

  static std::string SharedPath(const std::string& stem) {
    // The child passes through here as well. The parent finds no variable, makes a path and
    // exports it; the child inherits it and takes the same one. Otherwise the child would write to
    // one file and the parent read another.
    const char* inherited = std::getenv("ASC_TEST_LOG_PATH");
    const std::string path = inherited != nullptr ? inherited : TestSupport::TemporaryPath(stem);
    setenv("ASC_TEST_LOG_PATH", path.c_str(), 1);
    return path;
  }
};

// Whole standard error, line by line, against the patterns.
testing::Matcher<const std::string&> LinesMatch(std::vector<std::string> patterns) {
  return testing::Truly([patterns](const std::string& err) {
    const std::vector<std::string> lines = SplitLines(err);
    // The count is compared first, so an extra or missing line fails the match and the index below
    // stays within both lists.
    if (lines.size() != patterns.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!std::regex_match(lines[i], std::regex(patterns[i]))) return false;
    }
    return true;
  });
}

// No level variable is set, so the line at level 2 appears and those at levels 1 and 0 do not. The
// two reserved entries must be callable and write nothing. In the trace lines the level comes
// first: traceData with 1, 3, 2, 3 is written as "3 2/3 1". The UTF-16 text comes out as UTF-8,
// U+00E9 as the bytes C3 A9.
TEST_F(LoggingEnvironmentDeathTest, WritesLinesAndEventsToStandardError) {
  EXPECT_EXIT(
      {
        Log("account_server_client", 2, Logging_BuildLineTag("src/x", "Do", 42), "hello %s", "you");
        Log("account_server_client", 1, Logging_BuildLineTag("src/x", "Do", 43), "below");
        const Logging_Tracer* tracer = Logging_GetTracer();
        tracer->reserved0(tracer);
        tracer->reserved1(tracer);
        tracer->traceText(tracer, 0, 5, 0, 27, u"caf\u00E9");
        tracer->traceData(tracer, 1, 3, 2, 3, 7, 8, 9);
        tracer->traceText(tracer, 0, 0, 0, 0, u"below");
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      LinesMatch({kTime + " account_server_client 2 src/x:42 Do: hello you",
                  kTime + " trace 5 0/27 0 caf\xC3\xA9", kTime + " trace 3 2/3 1 data 7 8 9"}));
}

TEST_F(LoggingEnvironmentDeathTest, FileAndLevelVariables) {
  const std::string path = SharedPath("log.txt");
  setenv("ASC_LOG_FILE", path.c_str(), 1);
  setenv("ASC_LOG_LEVEL", "4", 1);
  EXPECT_EXIT(
      {
        Log("m", 3, Logging_BuildLineTag("f", "g", 1), "dropped");
        Log("m", 4, Logging_BuildLineTag("f", "g", 2), "kept");
        std::exit(0);
      },
      testing::ExitedWithCode(0), LinesMatch({}));
  // Only the parent gets this far, after the child has exited and its file is finished. With level
  // 4 set, the line at 3 must be absent from it.
  const std::vector<std::string> lines = SplitLines(TestSupport::ReadFile(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTime + " m 4 f:2 g: kept"))) << lines[0];
  unlink(path.c_str());
}

TEST_F(LoggingEnvironmentDeathTest, ConcurrentLinesStayWhole) {
  const std::string path = SharedPath("threads.txt");
  setenv("ASC_LOG_FILE", path.c_str(), 1);
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
          // Takes t by value, because the loop changes it while the threads run. Each thread has
          // its own letter and uses its number as the line number, which lets the parent tell who
          // wrote a line.
          threads.emplace_back([t] {
            const std::string payload(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) {
              Log("m", 2, Logging_BuildLineTag("f", "g", t), "%s", payload.c_str());
            }
          });
        }
        for (std::thread& thread : threads) thread.join();
        std::exit(0);
      },
      testing::ExitedWithCode(0), LinesMatch({}));
  const std::vector<std::string> lines = SplitLines(TestSupport::ReadFile(path));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // One captured letter and 299 repeats of it make the 300 of the payload, so a line with text of
  // two threads mixed in cannot match.
  const std::regex whole(kTime + " m 2 f:([0-7]) g: ([a-h])\\2{299}");
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    // Number and letter must belong to the same thread: 3 goes with 'd', as both give 3.
    EXPECT_EQ(match[1].str()[0] - '0', match[2].str()[0] - 'a');
  }
  unlink(path.c_str());
}

TEST_F(LoggingEnvironmentDeathTest, ErrorEventsNameTheChain) {
  static const Common::ErrorRecordOps ops = {
      [](Common::ErrorRecord*) {},
      [](const Common::ErrorRecord*) -> Common::ErrorRecord* { return nullptr; },
      [](std::u16string& out, const Common::ErrorRecord*) { out = u"broken \u00E9"; },
      [](const Common::ErrorRecord*, const char*) -> uint64_t { return 0; },
      [](const Common::ErrorRecord*, const char*) -> const char* { return nullptr; },
      [](const Common::ErrorRecord*, const char*) -> const char16_t* { return nullptr; },
      [](const Common::ErrorRecord*) { return ""; }};
  // Each record holds a reference of its own, so neither is ever destroyed.
  Common::ErrorRecord cause{1, 0x40014, nullptr, &ops, 0, nullptr, nullptr, 0, 56};
  // Points to cause, which gives the chain of two. The expected line has the message of the head
  // only and names the cause by its code.
  Common::ErrorRecord head{1, 0x2950004, &cause, &ops, 0, nullptr, nullptr, 0, 56};
  const Common::Error error(&head);
  EXPECT_EXIT(
      {
        const Logging_Tracer* tracer = Logging_GetTracer();
        tracer->traceError(tracer, 4, 5, &error);
        tracer->traceError(tracer, 0, 5, nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      LinesMatch({kTime + " trace 5 0/0 4 error 0x2950004: broken \xC3\xA9 <- 0x40014",
                  kTime + " trace 5 0/0 0 success"}));
}

}  // namespace
