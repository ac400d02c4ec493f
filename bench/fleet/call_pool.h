// The open loop's workers: a call that is due runs on an idle worker, or on a new one while
// there are fewer than the bound; beyond that it is refused (the host skips it).
#ifndef BENCH_FLEET_CALL_POOL_H
#define BENCH_FLEET_CALL_POOL_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Bench {

class CallPool {
 public:
  explicit CallPool(int most_workers) : most_workers_(most_workers) {}
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  // False when every worker is busy and there are as many as the bound.
  bool Submit(std::function<void()> call);
  // Waits for the calls under way to end, then ends the workers.
  void Join();

 private:
  void Work();

  const int most_workers_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<std::function<void()>> calls_;
  std::vector<std::thread> workers_;
  int idle_ = 0;
  bool closing_ = false;
};

}  // namespace Bench

#endif  // BENCH_FLEET_CALL_POOL_H
