// The event: signalling, waiting with per-waiter condition variables, and the
// consistency assertions of both.
#include "posix/event_unix.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

#include "diagnostics/safe_assert.h"
#include "sites.h"

namespace Common {

// One blocked wait, on the waiting thread's stack.
struct EventWaiter : private NonCopyable {
  EventWaiter() { pthread_cond_init(&condition, nullptr); }
  ~EventWaiter() override { pthread_cond_destroy(&condition); }

  pthread_cond_t condition;
  RecursiveMutex mutex;
  // Guarded by mutex while registered; set once, by the releasing event.
  const Event* releasedBy = nullptr;
};

namespace {

namespace Sites = AccountServer::Sites;

void EventAssert(const char* condition, const Sites::AssertionPlace& place) {
  SafeAssert(condition, place.file, place.line);
}

timespec DeadlineAfter(uint32_t milliseconds) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

// Blocks until the waiter is released or the deadline has passed.
void Block(EventWaiter& waiter, uint32_t milliseconds) {
  const bool infinite = milliseconds == Event::kInfinite;
  const timespec deadline = infinite ? timespec{} : DeadlineAfter(milliseconds);
  RecursiveLock lock(waiter.mutex);
  while (waiter.releasedBy == nullptr) {
    if (infinite) {
      const int res = pthread_cond_wait(&waiter.condition, waiter.mutex.Native());
      if (res != 0)
        EventAssert("res == 0 || !\"pthread_cond_wait() failed\"", Sites::kEventCondWaitFailed);
    } else {
      const int res = pthread_cond_clockwait(&waiter.condition, waiter.mutex.Native(),
                                             CLOCK_MONOTONIC, &deadline);
      if (res == ETIMEDOUT) return;
    }
  }
}

}  // namespace

Event::~Event() {
  RecursiveLock lock(mutex_);
  if (waiters_ && !waiters_->empty()) {
    EventAssert("EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"",
                Sites::kEventDestroyedWhileWaited);
  }
  waiters_.reset();
}

void Event::Signal() {
  RecursiveLock lock(mutex_);
  if (signalled_) return;
  signalled_ = true;
  if (!waiters_) return;
  for (EventWaiter* waiter : *waiters_) {
    if (waiter == nullptr) {
      EventAssert("waiter", Sites::kEventNullWaiter);
      continue;
    }
    RecursiveLock waiterLock(waiter->mutex);
    if (waiter->releasedBy != nullptr) continue;
    waiter->releasedBy = this;
    // One waiter per condition variable: signal, not broadcast.
    pthread_cond_signal(&waiter->condition);
    if (!manualReset_) {
      signalled_ = false;
      return;
    }
  }
}

bool Event::Wait(uint32_t milliseconds) {
  // A signal that came first releases at once, without making a waiter (its
  // condition variable and mutex): the common case of a synchronous completion.
  if (ConsumeSignal()) return true;
  EventWaiter waiter;
  if (ConsumeOrRegister(waiter)) return true;
  Block(waiter, milliseconds);
  // Unregistering under the event's mutex also orders this thread after the
  // signalling thread has left Signal, so the caller may destroy the event then.
  const bool result = Unregister(waiter);
  if (milliseconds == kInfinite && !result)
    EventAssert("millisec != ~0U || result", Sites::kEventInfiniteWaitFailed);
  return result;
}

bool Event::ConsumeSignal() {
  RecursiveLock lock(mutex_);
  if (!signalled_) return false;
  signalled_ = manualReset_;
  return true;
}

bool Event::ConsumeOrRegister(EventWaiter& waiter) {
  RecursiveLock lock(mutex_);
  if (signalled_) {
    signalled_ = manualReset_;
    return true;
  }
  if (!waiters_) waiters_ = std::make_unique<std::list<EventWaiter*>>();
  waiters_->push_back(&waiter);
  return false;
}

bool Event::Unregister(EventWaiter& waiter) {
  RecursiveLock lock(mutex_);
  waiters_->remove(&waiter);
  // No Signal can reach the waiter any more; a release that raced with a time-out
  // still counts.
  return waiter.releasedBy == this;
}

bool Event::IsSignalled() {
  RecursiveLock lock(mutex_);
  return signalled_;
}

size_t Event::WaiterCount() {
  RecursiveLock lock(mutex_);
  return waiters_ ? waiters_->size() : 0;
}

}  // namespace Common
