// The writer thread of --metrics-file.
#include "metrics_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace LocalServer {
namespace {

using SystemClock = std::chrono::system_clock;

long long UnixSecond(SystemClock::time_point time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

MetricsFile::~MetricsFile() { Stop(); }

bool MetricsFile::Start(const std::string& path, std::string& error) {
  file_.reset(std::fopen(path.c_str(), "w"));
  if (!file_) {
    error = "cannot write the metrics file " + path + ": " + std::strerror(errno);
    return false;
  }
  // Counts from before the first whole second would make a first line of a partial one.
  metrics_.TakeSecond();
  writer_ = std::thread([this] { Write(); });
  return true;
}

void MetricsFile::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void MetricsFile::Write() {
  std::unique_lock<std::mutex> lock(mutex_);
  long long second = UnixSecond(SystemClock::now());
  while (!stopping_) {
    const SystemClock::time_point next{std::chrono::seconds(second + 1)};
    if (woken_.wait_until(lock, next, [this] { return stopping_; })) return;
    WriteLine(second);
    second = UnixSecond(SystemClock::now());
  }
}

void MetricsFile::WriteLine(long long second) {
  const LoadCounts counts = metrics_.TakeSecond();
  const Capacity capacity = capacity_.Get();
  std::fprintf(file_.get(),
               "{\"time\":%lld,\"arrived\":%llu,\"answered\":%llu,\"gone\":%llu,"
               "\"status_503\":%llu,\"waiting\":%d,\"rate\":%g,\"queue\":%d}\n",
               second, static_cast<unsigned long long>(counts.arrived),
               static_cast<unsigned long long>(counts.answered),
               static_cast<unsigned long long>(counts.gone),
               static_cast<unsigned long long>(counts.status_503), capacity_.Waiting(),
               capacity.rate, capacity.queue);
  std::fflush(file_.get());
}

}  // namespace LocalServer
