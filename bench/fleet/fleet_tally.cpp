// Counting under one mutex: a host makes a few calls a second, so a lock is cheaper to
// read than atomics for every figure.
#include "fleet_tally.h"

#include <algorithm>

namespace Bench {
namespace {

using SystemClock = std::chrono::system_clock;

long long UnixSecond() {
  return std::chrono::duration_cast<std::chrono::seconds>(SystemClock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
  std::nth_element(values.begin(), values.begin() + index, values.end());
  return values[index];
}

}  // namespace

FleetTally::~FleetTally() { Finish(); }

void FleetTally::Started() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++current_.started;
  ++in_flight_;
}

void FleetTally::Retried() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++current_.retries;
}

void FleetTally::Succeeded(std::chrono::duration<double> latency) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++current_.succeeded;
  current_.latencies_ms.push_back(latency.count() * 1000);
  --in_flight_;
}

void FleetTally::Failed(FailureKind last) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++current_.failed;
  ++current_.kinds[static_cast<int>(last)];
  --in_flight_;
}

void FleetTally::Skipped() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++current_.skipped;
}

void FleetTally::Begin(long long first) {
  first_ = first;
  writer_ = std::thread([this] { Write(); });
}

void FleetTally::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  woken_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void FleetTally::Write() {
  std::unique_lock<std::mutex> lock(mutex_);
  long long second = std::max(first_, UnixSecond());
  // What was counted before the first second belongs to it.
  while (!finished_) {
    const SystemClock::time_point end{std::chrono::seconds(second + 1)};
    if (woken_.wait_until(lock, end, [this] { return finished_; })) return;
    Second done = std::move(current_);
    current_ = Second();
    lock.unlock();
    WriteLine(second, std::move(done));
    lock.lock();
    second = std::max(second + 1, UnixSecond());
  }
}

void FleetTally::WriteLine(long long time, Second second) {
  std::fprintf(output_,
               "{\"time\":%lld,\"host\":\"%s\",\"started\":%llu,\"succeeded\":%llu,"
               "\"failed\":%llu,\"retries\":%llu,\"in_flight\":%d,\"skipped\":%llu,"
               "\"timeout\":%llu,\"connect\":%llu,\"busy\":%llu,\"other\":%llu,"
               "\"p50_ms\":%.1f,\"p99_ms\":%.1f}\n",
               time, host_.c_str(), static_cast<unsigned long long>(second.started),
               static_cast<unsigned long long>(second.succeeded),
               static_cast<unsigned long long>(second.failed),
               static_cast<unsigned long long>(second.retries), in_flight_.load(),
               static_cast<unsigned long long>(second.skipped),
               static_cast<unsigned long long>(second.kinds[0]),
               static_cast<unsigned long long>(second.kinds[1]),
               static_cast<unsigned long long>(second.kinds[2]),
               static_cast<unsigned long long>(second.kinds[3]),
               Percentile(second.latencies_ms, 0.5), Percentile(second.latencies_ms, 0.99));
  std::fflush(output_);
}

}  // namespace Bench
