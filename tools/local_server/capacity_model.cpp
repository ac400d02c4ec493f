// The FIFO service of the capacity model: each waiting request has its own condition
// variable, so a request that finishes wakes exactly the next one.
#include "capacity_model.h"

#include <algorithm>

namespace LocalServer {

void CapacityModel::Set(const Capacity& capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  capacity_ = capacity;
}

Capacity CapacityModel::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capacity_;
}

int CapacityModel::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(queue_.size()) + (busy_ ? 1 : 0);
}

bool CapacityModel::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (shut_down_ || (capacity_.rate <= 0 && !busy_)) return true;
  Clock::time_point start = Clock::now();
  if (busy_) {
    if (static_cast<int>(queue_.size()) >= capacity_.queue && capacity_.rate > 0) return false;
    Waiter me;
    queue_.push_back(&me);
    me.turn.wait(lock, [&] { return me.ready || shut_down_; });
    if (!me.ready) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &me));
      return true;
    }
    start = handed_over_at_;
  } else {
    busy_ = true;
  }
  Clock::time_point done = start;
  if (capacity_.rate > 0) {
    done += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / capacity_.rate));
    stopped_.wait_until(lock, done, [&] { return shut_down_; });
  }
  HandOver(done);
  return true;
}

void CapacityModel::HandOver(Clock::time_point done) {
  if (queue_.empty()) {
    busy_ = false;
    return;
  }
  Waiter* next = queue_.front();
  queue_.pop_front();
  handed_over_at_ = done;
  next->ready = true;
  next->turn.notify_one();
}

void CapacityModel::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  shut_down_ = true;
  for (Waiter* waiter : queue_) waiter->turn.notify_one();
  stopped_.notify_all();
}

Json::Value CapacityModel::Describe() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value description(Json::objectValue);
  description["rate"] = capacity_.rate;
  description["queue"] = capacity_.queue;
  description["waiting"] = static_cast<int>(queue_.size()) + (busy_ ? 1 : 0);
  return description;
}

}  // namespace LocalServer
