// The event, the recursive mutex and the waiting completion handler.
#include "posix/event_unix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "account_server_client/fake_http/fake_http.h"
#include "assertion_capture.h"
#include "http_objects/waiting_handler.h"
#include "posix/mutex_unix.h"

namespace {

using Common::Event;

// ThreadSanitizer stops the process at the deliberate unlock of a mutex that the
// thread does not hold, before the assertion can be seen.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ASC_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(ASC_TEST_THREAD_SANITIZER)
// Set through __SANITIZE_THREAD__ or through the __has_feature check. That check is nested inside
// its own defined() test because a preprocessor without __has_feature could not parse both in a
// single condition.
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// Spins (yielding) until the event has count registered waits.
void AwaitWaiters(Event& event, size_t count) {
  while (event.WaiterCount() != count) std::this_thread::yield();
}

// A signal that finds nobody waiting is remembered, and the next wait uses it up, leaving the
// event unsignalled.
TEST(EventTest, SignalBeforeWaitIsConsumedByTheWait) {
  Event event;
  event.Signal();
  EXPECT_TRUE(event.IsSignalled());
  EXPECT_TRUE(event.Wait(Event::kInfinite));
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_EQ(event.WaiterCount(), 0u);
}

TEST(EventTest, SignalDuringWaitWakesTheWaiterAndEmptiesTheList) {
  Event event;
  std::atomic<bool> result{false};
  std::thread waiter([&] { result = event.Wait(Event::kInfinite); });
  // Signalling only after the wait is registered makes sure that this test takes the wake-up path
  // and not the remembered-signal path covered above.
  AwaitWaiters(event, 1);
  event.Signal();
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(event.WaiterCount(), 0u);
  EXPECT_FALSE(event.IsSignalled());
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSignalInRegistrationOrder) {
  Event event;
  std::atomic<bool> firstDone{false};
  std::atomic<bool> secondDone{false};
  std::thread first([&] {
    event.Wait(Event::kInfinite);
    firstDone = true;
  });
  // The second thread starts only once the first is registered; without this, either of them could
  // be first in line and the order checked below would be a matter of chance.
  AwaitWaiters(event, 1);
  std::thread second([&] {
    event.Wait(Event::kInfinite);
    secondDone = true;
  });
  AwaitWaiters(event, 2);

  event.Signal();
  while (!firstDone) std::this_thread::yield();
  EXPECT_FALSE(secondDone);
  EXPECT_EQ(event.WaiterCount(), 1u) << "the second thread must still be waiting";
  EXPECT_FALSE(event.IsSignalled()) << "the signal was consumed by the release";

  event.Signal();
  first.join();
  second.join();
  EXPECT_TRUE(secondDone);
}

// Waiting does not use up a manual-reset event: one signal frees both threads, and a third wait
// afterwards still returns at once.
TEST(EventTest, ManualResetReleasesEveryWaiterAndStaysSignalled) {
  Event event(true);
  std::thread a([&] { event.Wait(Event::kInfinite); });
  std::thread b([&] { event.Wait(Event::kInfinite); });
  AwaitWaiters(event, 2);
  event.Signal();
  a.join();
  b.join();
  EXPECT_TRUE(event.IsSignalled());
  EXPECT_TRUE(event.Wait(Event::kInfinite));
  EXPECT_TRUE(event.IsSignalled());
}

TEST(EventTest, FiniteWaitWithoutSignalReturnsFalseAndUnregisters) {
  Event event;
  // A timeout of 0 only polls. It must take its entry off the waiter list when it gives up, or a
  // later signal could go to a waiter that has left.
  EXPECT_FALSE(event.Wait(0));
  EXPECT_EQ(event.WaiterCount(), 0u);
  event.Signal();
  EXPECT_TRUE(event.Wait(0));
}

TEST(RecursiveMutexTest, UnlockWithoutOwnershipReportsTheAssertion) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer reports the misuse itself";
  HttpTest::AssertionCapture capture;
  Common::RecursiveMutex mutex;
  // Two locks by the same thread are balanced by two unlocks, so only the third unlock below is
  // made without ownership.
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_TRUE(capture.Texts().empty()) << "recursive locking is balanced";

  mutex.Unlock();
  ASSERT_EQ(capture.Texts().size(), 1u);
  // The whole text is compared, including the file name and line, so the mutex must keep reporting
  // exactly these.
  EXPECT_EQ(capture.Texts()[0],
            "Assertion failed: ret == 0 && \"Probably unlock from non-owner thread!\", "
            "file core/common/unix/mutex_unix, line 51");
}

TEST(RecursiveMutexTest, UnlockFromAnotherThreadReportsTheAssertion) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer reports the misuse itself";
  HttpTest::AssertionCapture capture;
  Common::RecursiveMutex mutex;
  mutex.Lock();
  // Joined before the owner unlocks, so the foreign unlock is certain to hit a held mutex. It must
  // also leave the mutex locked, because the owner's own unlock then has to succeed without adding
  // a second report.
  std::thread([&] { mutex.Unlock(); }).join();
  mutex.Unlock();
  EXPECT_EQ(capture.Texts().size(), 1u);
}

// Two records are chained so that a test can tell whether the inner one survives along with the
// head.
Common::Error SomeFailure() {
  return FakeHttp::MakeFailure({{0x1234, 0xABCDEF, "outer"}, {0x5678, 0x42, "inner"}});
}

// Covers the order in which nobody is waiting yet: the completion must be kept for the later Wait,
// not lost.
TEST(WaitingHandlerTest, CompletionBeforeWaitReturnsAtOnce) {
  Http::Async::WaitingHandler handler;
  handler.OnComplete(Common::Error());
  EXPECT_FALSE(handler.Wait().IsFailure());
}

TEST(WaitingHandlerTest, FailureFromAnotherThreadArrivesUnchanged) {
  const Common::Error failure = SomeFailure();
  Http::Async::WaitingHandler handler;
  std::thread completer([&] { handler.OnComplete(failure); });
  const Common::Error result = handler.Wait();
  completer.join();
  EXPECT_EQ(result.GetHead(), failure.GetHead()) << "the same record, not a copy";
  EXPECT_EQ(result.GetCode(), 0x1234u);
  ASSERT_NE(result.GetHead()->next, nullptr);
  EXPECT_EQ(result.GetHead()->next->code, 0x5678u);
}

TEST(WaitingHandlerTest, HandlerMayBeDestroyedAsSoonAsWaitReturns) {
  // The completing thread may still be leaving OnComplete when the waiter ends
  // its scope; under the sanitizers this shows any use after the wait.
  for (int i = 0; i < 200; ++i) {
    // The code is i + 1, so it differs in each round and is never 0, and a result mixed up between
    // rounds would be noticed.
    const Common::Error failure = FakeHttp::MakeFailure({{static_cast<uint32_t>(i + 1), 0, ""}});
    // Declared outside the handler's scope, so the handler is destroyed before the join, while the
    // thread may still be inside OnComplete.
    std::thread completer;
    {
      Http::Async::WaitingHandler handler;
      completer = std::thread([&handler, &failure] { handler.OnComplete(failure); });
      EXPECT_EQ(handler.Wait().GetCode(), static_cast<uint32_t>(i + 1));
    }
    completer.join();
  }
}

}  // namespace
