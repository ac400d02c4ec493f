// When the fleet agent's calls start: the closed loop (each thread calls, waits, pauses to
// keep one call a period) and the open loop (schedules that start a call every period
// whether or not the last one ended), with a start together or spread over one period.
#ifndef BENCH_FLEET_LOAD_SHAPES_H
#define BENCH_FLEET_LOAD_SHAPES_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "agent_options.h"

namespace Bench {

using Clock = std::chrono::steady_clock;

// Ends every wait of the loops at once.
class Stopper {
 public:
  void Stop();
  bool Stopped() const;
  // False when stopped before `time`.
  bool SleepUntil(Clock::time_point time) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable woken_;
  bool stopped_ = false;
};

// The first call of each thread or schedule, the period, and the end of the run.
struct Schedule {
  std::vector<Clock::time_point> first;
  Clock::duration period{};
  Clock::time_point end;
};

Schedule MakeSchedule(const AgentOptions& options);

using Call = std::function<void()>;

// Returns when every thread has made its last call.
void RunClosedLoop(const Schedule& schedule, const Stopper& stopper, const Call& call);
// Returns when every schedule is over and the calls under way have ended; `skipped` is
// called for each call that was due while max_in_flight calls were under way.
void RunOpenLoop(const Schedule& schedule, int max_in_flight, const Stopper& stopper,
                 const Call& call, const std::function<void()>& skipped);

}  // namespace Bench

#endif  // BENCH_FLEET_LOAD_SHAPES_H
