// The stoppable pause of the retry loop: a Stop ends the waits in progress and the
// later ones until Resume; without a Stop a wait lasts its whole time; a child
// forked during a pause can stop pauses of its own.
#include "rest/retry_pause.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace RestTest {
namespace {

using AccountServer::ClientRetryPause;
using AccountServer::StoppablePause;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A liveness bound for waits that must end at a Stop, far below their own length.
constexpr auto kPromptly = std::chrono::seconds(3);
constexpr auto kLongWait = std::chrono::minutes(10);

TEST(StoppablePauseTest, AStopEndsTheWaitInProgressAndEveryLaterOneUntilResume) {
  StoppablePause pause;
  std::promise<void> started;
  std::future<bool> waited = std::async(std::launch::async, [&] {
    started.set_value();
    return pause.Wait(kLongWait);
  });
  started.get_future().wait();
  // Most likely inside the wait by now; if not, the flag still ends it.
  std::this_thread::sleep_for(milliseconds(100));
  pause.Stop();
  ASSERT_EQ(waited.wait_for(kPromptly), std::future_status::ready);
  EXPECT_FALSE(waited.get());

  const steady_clock::time_point start = steady_clock::now();
  EXPECT_FALSE(pause.Wait(kLongWait)) << "a wait that starts after the Stop";
  EXPECT_LT(steady_clock::now() - start, kPromptly);
}

// A lower bound only: the wait must not end early when nobody stops it.
TEST(StoppablePauseTest, WithoutAStopAWaitLastsItsWholeTime) {
  StoppablePause pause;
  pause.Stop();
  pause.Resume();
  const milliseconds length(200);
  const steady_clock::time_point start = steady_clock::now();
  EXPECT_TRUE(pause.Wait(length));
  EXPECT_GE(steady_clock::now() - start, length);
  EXPECT_TRUE(pause.Wait(milliseconds(0)));
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// In a forked child: a Stop and a Resume, then a pause of the child's own that a
// second Stop must end. 0 when it did, 1 when the pause lasted its whole time.
[[noreturn]] void StopAPauseOfTheChildsOwn(StoppablePause& pause) {
  pause.Stop();
  pause.Resume();
  std::future<bool> waited = std::async(std::launch::async, [&] { return pause.Wait(kLongWait); });
  std::this_thread::sleep_for(milliseconds(100));
  pause.Stop();
  _exit(waited.wait_for(kPromptly) == std::future_status::ready && !waited.get() ? 0 : 1);
}

// The exit status of child, or -1 when it had not ended within kPromptly (it is
// killed then).
int AwaitChild(pid_t child) {
  const steady_clock::time_point deadline = steady_clock::now() + kPromptly;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The parent's pausing thread is still counted in the condition variable the child
// inherits: without a fresh one, the child's second Stop would wait for it for ever.
TEST(StoppablePauseTest, AChildForkedDuringAPauseStopsPausesOfItsOwn) {
  if (kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer ends a forked child that starts threads";
  StoppablePause& pause = ClientRetryPause();
  pause.Resume();
  std::promise<void> started;
  std::future<bool> parentWait = std::async(std::launch::async, [&] {
    started.set_value();
    return pause.Wait(kLongWait);
  });
  started.get_future().wait();
  std::this_thread::sleep_for(milliseconds(100));
  const pid_t child = fork();
  if (child == 0) StopAPauseOfTheChildsOwn(pause);
  ASSERT_GT(child, 0);
  EXPECT_EQ(AwaitChild(child), 0) << "-1: the child hung in a Stop";
  pause.Stop();
  EXPECT_EQ(parentWait.wait_for(kPromptly), std::future_status::ready);
  pause.Resume();
}

}  // namespace
}  // namespace RestTest
