// The event: auto and manual reset, waiters released in order, finite waits.
#include "posix/event_unix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Common::Event;

// Spins (yielding) until the event has count registered waits.
void AwaitWaiters(Event& event, size_t count) {
  while (event.WaiterCount() != count) std::this_thread::yield();
}

TEST(EventTest, SignalBeforeWaitIsConsumedByTheWait) {
  Event event;
  // No thread waits yet, so the signal has to be kept until the Wait below takes it.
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
  // Without this the signal could come before the wait, and the test would repeat the case above
  // instead of waking a registered waiter.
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
  // The second thread starts once the first is registered, which fixes the release order that the
  // test checks.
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

  // This signal has to precede the joins: the second thread waits without limit, so joining it
  // first would hang.
  event.Signal();
  first.join();
  second.join();
  EXPECT_TRUE(secondDone);
}

TEST(EventTest, ManualResetReleasesEveryWaiterAndStaysSignalled) {
  Event event(true);
  std::thread a([&] { event.Wait(Event::kInfinite); });
  std::thread b([&] { event.Wait(Event::kInfinite); });
  AwaitWaiters(event, 2);
  event.Signal();
  a.join();
  b.join();
  EXPECT_TRUE(event.IsSignalled());
  // A manual-reset event is not consumed by a wait, so this returns at once and the state below is
  // unchanged.
  EXPECT_TRUE(event.Wait(Event::kInfinite));
  EXPECT_TRUE(event.IsSignalled());
}

TEST(EventTest, FiniteWaitWithoutSignalReturnsFalseAndUnregisters) {
  Event event;
  // A zero timeout only polls: false without a signal, and true below once one is pending.
  EXPECT_FALSE(event.Wait(0));
  EXPECT_EQ(event.WaiterCount(), 0u);
  event.Signal();
  EXPECT_TRUE(event.Wait(0));
}

}  // namespace
