// The two loops. Times are on the steady clock; the start given in Unix time is moved onto
// it once.
#include "load_shapes.h"

#include <algorithm>
#include <random>
#include <thread>

#include "call_pool.h"

namespace Bench {
namespace {

Clock::time_point SteadyTimeOf(double unix_time) {
  if (unix_time <= 0) return Clock::now();
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(unix_time - now));
}

}  // namespace

void Stopper::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  woken_.notify_all();
}

bool Stopper::Stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

bool Stopper::SleepUntil(Clock::time_point time) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return !woken_.wait_until(lock, time, [this] { return stopped_; });
}

Schedule MakeSchedule(const AgentOptions& options) {
  Schedule schedule;
  const Clock::time_point start = SteadyTimeOf(options.start_at);
  schedule.period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.period));
  schedule.end = start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(options.duration));
  std::mt19937_64 random(options.seed);
  std::uniform_real_distribution<double> offset(0, options.period);
  for (int i = 0; i < options.threads; ++i) {
    const double seconds = options.together ? 0 : offset(random);
    schedule.first.push_back(start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(seconds)));
  }
  return schedule;
}

void RunClosedLoop(const Schedule& schedule, const Stopper& stopper, const Call& call) {
  std::vector<std::thread> threads;
  for (const Clock::time_point first : schedule.first) {
    threads.emplace_back([&schedule, &stopper, &call, first] {
      // A call that takes longer than the period delays the next one: the thread waits.
      for (Clock::time_point next = first; next < schedule.end && stopper.SleepUntil(next);
           next = std::max(next + schedule.period, Clock::now())) {
        call();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

void RunOpenLoop(const Schedule& schedule, int max_in_flight, const Stopper& stopper,
                 const Call& call, const std::function<void()>& skipped) {
  CallPool pool(max_in_flight);
  // All schedules on one thread: the next due call of any of them is the earliest.
  std::vector<Clock::time_point> next = schedule.first;
  while (true) {
    const auto due = std::min_element(next.begin(), next.end());
    if (*due >= schedule.end || !stopper.SleepUntil(*due)) break;
    if (!pool.Submit(call)) skipped();
    *due += schedule.period;
  }
  pool.Join();
}

}  // namespace Bench
