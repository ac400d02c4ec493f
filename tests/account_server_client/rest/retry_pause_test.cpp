// The stoppable pause of the retry loop: a Stop ends the waits in progress and the
// later ones until Resume; without a Stop a wait lasts its whole time.
#include "rest/retry_pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace RestTest {
namespace {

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

}  // namespace
}  // namespace RestTest
