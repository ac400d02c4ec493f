// Runs one phase: every thread makes its caller and warms up, then all start at one
// signal; each call is timed on the steady clock and the process's CPU time is read
// around the measured part.
#include "load_phase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "process_usage.h"

namespace Bench {
namespace {

using Clock = std::chrono::steady_clock;

// The workers arrive and wait; the main thread waits until all have arrived, then
// opens the gate. Used once before the measured calls and once after them, so that
// neither set-up nor tear-down of the callers is measured.
class Gate {
 public:
  explicit Gate(int workers) : waiting_(workers) {}

  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ == 0) changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void WaitForAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ == 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_;
  bool open_ = false;
};

struct Gates {
  explicit Gates(int workers) : start(workers), finish(workers) {}
  Gate start;
  Gate finish;
  Clock::time_point deadline;  // written before start opens
};

struct WorkerTally {
  uint64_t calls = 0;
  uint64_t failures = 0;
  std::vector<uint64_t> nanos;
};

void RunWorker(LoadMode& mode, const PhaseConfig& config, uint64_t share, Gates& gates,
               WorkerTally& tally) {
  std::unique_ptr<LoadCaller> caller = mode.MakeCaller();
  for (int i = 0; i < config.warmupCallsPerThread; ++i) caller->Call();
  if (config.timeEachCall) tally.nanos.reserve(share);
  gates.start.ArriveAndWait();
  const Clock::time_point deadline = gates.deadline;
  for (uint64_t i = 0; i < share; ++i) {
    const Clock::time_point begin = Clock::now();
    if (!caller->Call()) ++tally.failures;
    const Clock::time_point end = Clock::now();
    ++tally.calls;
    if (config.timeEachCall) {
      tally.nanos.push_back(
          std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count());
    }
    if (end >= deadline) break;
  }
  gates.finish.ArriveAndWait();
}

double PercentileMicros(std::vector<uint64_t>& nanos, double fraction) {
  if (nanos.empty()) return 0;
  const size_t index = std::min(nanos.size() - 1, static_cast<size_t>(fraction * nanos.size()));
  std::nth_element(nanos.begin(), nanos.begin() + index, nanos.end());
  return nanos[index] / 1000.0;
}

void Summarize(std::vector<WorkerTally>& tallies, PhaseResult& result) {
  std::vector<uint64_t> all;
  for (WorkerTally& tally : tallies) {
    result.calls += tally.calls;
    result.failures += tally.failures;
    all.insert(all.end(), tally.nanos.begin(), tally.nanos.end());
  }
  result.p50Micros = PercentileMicros(all, 0.50);
  result.p99Micros = PercentileMicros(all, 0.99);
}

}  // namespace

PhaseResult RunPhase(LoadMode& mode, const PhaseConfig& config) {
  const int threads = std::max(1, config.threads);
  Gates gates(threads);
  std::vector<WorkerTally> tallies(threads);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int i = 0; i < threads; ++i) {
    const uint64_t share =
        config.calls / threads + (static_cast<uint64_t>(i) < config.calls % threads);
    workers.emplace_back(RunWorker, std::ref(mode), std::cref(config), share, std::ref(gates),
                         std::ref(tallies[i]));
  }
  gates.start.WaitForAll();
  PhaseResult result;
  const double cpuBefore = ProcessCpuSeconds();
  const Clock::time_point start = Clock::now();
  gates.deadline = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(config.maxSeconds));
  gates.start.Open();
  gates.finish.WaitForAll();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
  gates.finish.Open();
  for (std::thread& worker : workers) worker.join();
  Summarize(tallies, result);
  return result;
}

}  // namespace Bench
