// Closing through the C library's own functions and the reaction to a failed
// close as VELMORA_SAFE_CLOSE (read at load) says. The reactions run in re-executed
// children, so that each one loads with its own value.
#include "diagnostics/checked_close.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "diagnostics/safe_assert.h"
#include "support/forked_child.h"

namespace {

using Common::CloseFailureMode;
using ::testing::HasSubstr;

// Null stands for an unset variable and gives the abort reaction, while an empty string gives
// none. The match is a case-sensitive substring search, and "break" wins over "abort":
// "abort,break" and "xbreaky" both trap, and "ABORT" is ignored.
TEST(CheckedClose, ModeFromTheVariable) {
  const struct {
    const char* value;
    CloseFailureMode mode;
  } cases[] = {
      {nullptr, CloseFailureMode::kAbort},      {"abort", CloseFailureMode::kAbort},
      {"break", CloseFailureMode::kTrap},       {"xbreaky", CloseFailureMode::kTrap},
      {"abort,break", CloseFailureMode::kTrap}, {"", CloseFailureMode::kIgnore},
      {"ignore", CloseFailureMode::kIgnore},    {"ABORT", CloseFailureMode::kIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(Common::ParseCloseFailureMode(c.value), c.mode);
  }
}

TEST(CheckedClose, SuccessfulClosesReturnNormally) {
  const int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Common::CheckedClose(fd), 0);
  // F_GETFD fails with -1 on a number that is no longer open, so this checks the close itself and
  // not just its return value.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
  FILE* stream = std::fopen("/dev/null", "w");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(Common::CheckedFileClose(stream), 0);
  // A null stream counts as a successful close and returns 0 without any reaction.
  EXPECT_EQ(Common::CheckedFileClose(nullptr), 0);
}

// Closes the descriptor behind the log file's stream, so that closing the stream
// at exit fails.
void CloseDescriptorOf(const std::string& path) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    // Each entry is a link named after a descriptor number. "." and ".." are listed too, but
    // readlink fails on them and the length check skips them.
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[4096];
    // readlink writes no terminator, so one byte is kept back for the zero stored below.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = 0;
    // Closing by number leaves the FILE object unaware, so its own later close hits a bad
    // descriptor.
    if (path == target) close(std::atoi(entry->d_name));
  }
  closedir(dir);
}

class CheckedCloseDeathTest : public testing::Test {
 protected:
  // The threadsafe style starts the test binary anew for each death test instead of only forking.
  // A plain fork would inherit the mode this process read at load, and Use would have no effect.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { unsetenv("VELMORA_SAFE_CLOSE"); }

  // Changes only what the next child inherits. The child runs the test body again from its top,
  // including the earlier Use calls, but by then it has already read its value.
  static void Use(const char* value) {
    value != nullptr ? setenv("VELMORA_SAFE_CLOSE", value, 1) : unsetenv("VELMORA_SAFE_CLOSE");
  }
};

TEST_F(CheckedCloseDeathTest, BadDescriptorGetsTheReaction) {
  Use(nullptr);
  EXPECT_EXIT(Common::CheckedClose(-1), testing::KilledBySignal(SIGABRT), "");
  Use("break");
  EXPECT_EXIT(Common::CheckedClose(-1), testing::KilledBySignal(SIGTRAP), "");
  Use("no reaction");
  // The block has to exit by itself, because a death test fails when its statement returns. Exit
  // code 0 shows that the -1 of the failed close came back to the caller.
  EXPECT_EXIT(
      {
        const int result = Common::CheckedClose(-1);
        std::exit(result == -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CheckedCloseDeathTest, FailingLogFileCloseAtExit) {
  // Re-executed children run this body again: they take the parent's path.
  const char* inherited = std::getenv("ASC_TEST_CLOSE_LOG");
  const std::string path =
      inherited != nullptr ? inherited : TestSupport::TemporaryPath("close.log");
  setenv("ASC_TEST_CLOSE_LOG", path.c_str(), 1);
  setenv("VELMORA_SAFE_ASSERT", "log", 1);
  setenv("VELMORA_SAFE_ASSERT_LOGFILE", path.c_str(), 1);
  const auto assertThenExit = [&] {
    Common::SafeAssert("closing", "core/test/close.cpp", 3);
    CloseDescriptorOf(path);
    // std::exit runs the exit-time cleanup in which the log stream is closed; _exit would skip it
    // and no reaction would occur.
    std::exit(0);
  };
  Use(nullptr);
  EXPECT_EXIT(assertThenExit(), testing::KilledBySignal(SIGABRT), "");
  Use("break");
  EXPECT_EXIT(assertThenExit(), testing::KilledBySignal(SIGTRAP), "");
  Use("whatever");
  EXPECT_EXIT(assertThenExit(), testing::ExitedWithCode(0), "");
  EXPECT_THAT(TestSupport::ReadFile(path), HasSubstr("Assertion failed: closing"));
  unlink(path.c_str());
  unsetenv("VELMORA_SAFE_ASSERT");
  unsetenv("VELMORA_SAFE_ASSERT_LOGFILE");
  unsetenv("ASC_TEST_CLOSE_LOG");
}

}  // namespace
