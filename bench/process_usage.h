// What the process has used so far: CPU time of all its threads and the high-water
// mark of its resident memory.
#ifndef BENCH_PROCESS_USAGE_H
#define BENCH_PROCESS_USAGE_H

#include <cstdint>

namespace Bench {

// User plus system time of the whole process, in seconds (getrusage).
double ProcessCpuSeconds();
// CPU time of the calling thread, in seconds (CLOCK_THREAD_CPUTIME_ID, nanoseconds).
double ThreadCpuSeconds();
// CPU time of all the process's threads, in seconds (CLOCK_PROCESS_CPUTIME_ID).
double ProcessClockCpuSeconds();
// VmHWM of /proc/self/status in KiB, 0 when it cannot be read.
uint64_t PeakResidentKiB();

}  // namespace Bench

#endif  // BENCH_PROCESS_USAGE_H
