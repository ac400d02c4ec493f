// Workers made on demand, so a host whose calls end quickly keeps one or two.
#include "call_pool.h"

namespace Bench {

CallPool::~CallPool() { Join(); }

bool CallPool::Submit(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_) return false;
  if (idle_ > static_cast<int>(calls_.size())) {
    calls_.push_back(std::move(call));
    woken_.notify_one();
    return true;
  }
  if (static_cast<int>(workers_.size()) >= most_workers_) return false;
  calls_.push_back(std::move(call));
  workers_.emplace_back([this] { Work(); });
  return true;
}

void CallPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ++idle_;
    woken_.wait(lock, [this] { return !calls_.empty() || closing_; });
    --idle_;
    if (calls_.empty()) return;
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    lock.unlock();
    call();
    lock.lock();
  }
}

void CallPool::Join() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  woken_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

}  // namespace Bench
