// The stoppable pause: one condition variable that Stop notifies; the flag keeps a
// wait that starts after the Stop from sleeping at all.
#include "rest/retry_pause.h"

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

StoppablePause& ClientRetryPause() {
  static StoppablePause pause;
  return pause;
}

void PauseBeforeRetry(uint32_t seconds) { ClientRetryPause().Wait(std::chrono::seconds(seconds)); }

}  // namespace AccountServer
