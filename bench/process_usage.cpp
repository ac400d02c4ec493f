// CPU time and peak resident memory of the load driver's process.
#include "process_usage.h"

#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <string>

namespace Bench {

namespace {
double Seconds(const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; }

double ClockSeconds(clockid_t clock) {
  timespec value{};
  clock_gettime(clock, &value);
  return value.tv_sec + value.tv_nsec / 1e9;
}
}  // namespace

double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

double ProcessClockCpuSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Adds user and system time from one getrusage call, so both belong to the same moment.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

uint64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  // The first word of a line is its key; ignore() then drops the rest up to the newline, so the
  // next read starts at a key. If the file does not open, the loop is never entered and the result
  // is 0.
  while (status >> key) {
    if (key == "VmHWM:") {
      uint64_t kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace Bench
