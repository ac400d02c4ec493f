// The fleet agent's counts for each second, written as one JSON line when the second is
// over (whole seconds of the system clock, so that the lines of every host and the server's
// line up by "time"):
//   {"time", "host", "started", "succeeded", "failed", "retries", "in_flight", "skipped",
//    "timeout", "connect", "busy", "other", "p50_ms", "p99_ms"}
// A call counts as started, succeeded or failed in the second it did so, and each of its
// retries in the second it was decided; "failed" is split by the cause of the call's last
// failure; the latencies are those of the calls that succeeded in that second.
#ifndef BENCH_FLEET_FLEET_TALLY_H
#define BENCH_FLEET_FLEET_TALLY_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "retry_modes.h"

namespace Bench {

class FleetTally {
 public:
  FleetTally(std::string host, std::FILE* output) : host_(std::move(host)), output_(output) {}
  ~FleetTally();
  FleetTally(const FleetTally&) = delete;
  FleetTally& operator=(const FleetTally&) = delete;

  void Started();
  void Retried();
  void Succeeded(std::chrono::duration<double> latency);
  void Failed(FailureKind last);
  void Skipped();

  // Writes a line for every second from `first` (Unix time) until Finish.
  void Begin(long long first);
  // Writes the seconds that are over, and no more.
  void Finish();

 private:
  struct Second {
    uint64_t started = 0, succeeded = 0, failed = 0, retries = 0, skipped = 0;
    uint64_t kinds[4] = {0, 0, 0, 0};
    std::vector<double> latencies_ms;
  };
  void Write();
  void WriteLine(long long time, Second second);

  std::string host_;
  std::FILE* output_;
  std::mutex mutex_;
  std::condition_variable woken_;
  Second current_;
  std::atomic<int> in_flight_{0};
  bool finished_ = false;
  long long first_ = 0;
  std::thread writer_;
};

}  // namespace Bench

#endif  // BENCH_FLEET_FLEET_TALLY_H
