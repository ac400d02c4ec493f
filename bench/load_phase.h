// One measured phase of the load driver: T host threads sharing a number of calls,
// started together after a warm-up, each call timed on its own.
#ifndef BENCH_LOAD_PHASE_H
#define BENCH_LOAD_PHASE_H

#include <cstdint>

#include "load_mode.h"

namespace Bench {

struct PhaseConfig {
  int threads = 1;
  uint64_t calls = 20000;         // shared out evenly between the threads
  double maxSeconds = 10;         // the phase stops early when this much time has passed
  int warmupCallsPerThread = 20;  // before the clock starts; opens the connections
  bool timeEachCall = true;       // off for long runs whose memory is measured
};

struct PhaseResult {
  uint64_t calls = 0;  // completed calls, failures included
  uint64_t failures = 0;
  double seconds = 0;  // from the common start to the last thread's end
  double p50Micros = 0;
  double p99Micros = 0;
  double cpuSeconds = 0;  // the whole process during the measured part
};

PhaseResult RunPhase(LoadMode& mode, const PhaseConfig& config);

}  // namespace Bench

#endif  // BENCH_LOAD_PHASE_H
