// The server's capacity: one FIFO server that serves RATE requests a second, with at most
// QUEUE requests waiting behind the one it serves; a request beyond that is refused at once.
// Latency therefore grows with load, as on a real server that is busy.
#ifndef LOCAL_SERVER_CAPACITY_MODEL_H
#define LOCAL_SERVER_CAPACITY_MODEL_H

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace LocalServer {

struct Capacity {
  double rate = 0;  // requests served a second; 0: no limit, nothing waits
  int queue = 0;    // requests that may wait behind the one being served
};

class CapacityModel {
 public:
  void Set(const Capacity& capacity);
  Capacity Get() const;
  // Requests queued or in service now.
  int Waiting() const;

  // Waits for the request's turn and then its service time (1/rate). False when the queue
  // is full: the caller answers 503 at once.
  bool Serve();
  // Ends every wait, now and later.
  void Shutdown();

  // {"rate", "queue", "waiting"}
  Json::Value Describe() const;

 private:
  struct Waiter {
    std::condition_variable turn;
    bool ready = false;
  };
  using Clock = std::chrono::steady_clock;

  void HandOver(Clock::time_point done);

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::deque<Waiter*> queue_;
  bool busy_ = false;
  bool shut_down_ = false;
  // When the request in service finishes; the next one's service starts there, so that
  // the wake-up of its thread does not slow the rate.
  Clock::time_point handed_over_at_{};
  Capacity capacity_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CAPACITY_MODEL_H
