// The stoppable pause: one condition variable that Stop notifies; the flag keeps a
// wait that starts after the Stop from sleeping at all. Fork handlers keep the
// process-wide pause usable in a child.
#include "rest/retry_pause.h"

#include <pthread.h>

#include <new>

namespace AccountServer {

bool StoppablePause::Wait(std::chrono::milliseconds duration) {
  if (duration <= std::chrono::milliseconds::zero()) return true;
  const auto deadline = std::chrono::steady_clock::now() + duration;
  std::unique_lock<std::mutex> lock(mutex_);
  return !stopped_.wait_until(lock, deadline, [this] { return stopping_; });
}

void StoppablePause::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
}

void StoppablePause::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
}

void StoppablePause::PrepareFork() { mutex_.lock(); }

void StoppablePause::AfterForkInParent() { mutex_.unlock(); }

void StoppablePause::AfterForkInChild() {
  // The parent's pausing threads are still counted in the condition variable, and
  // a notification in the child would wait for them: a new one takes its place,
  // and the old one is not destroyed (its waiters do not exist here).
  new (&stopped_) std::condition_variable();
  mutex_.unlock();
}

namespace {

StoppablePause& MakeClientRetryPause() {
  static StoppablePause pause;
  pthread_atfork([] { pause.PrepareFork(); }, [] { pause.AfterForkInParent(); },
                 [] { pause.AfterForkInChild(); });
  return pause;
}

}  // namespace

StoppablePause& ClientRetryPause() {
  static StoppablePause& pause = MakeClientRetryPause();
  return pause;
}

void PauseBeforeRetry(uint32_t seconds) { ClientRetryPause().Wait(std::chrono::seconds(seconds)); }

}  // namespace AccountServer
