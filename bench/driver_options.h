// The load driver's command line.
#ifndef BENCH_DRIVER_OPTIONS_H
#define BENCH_DRIVER_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "load_phase.h"
#include "load_target.h"

namespace Bench {

struct DriverOptions {
  std::string mode;  // "library", "anchor", "curlpp" or "cpprest"
  Operation operation = Operation::kTenant;
  std::string operationName = "tenant";
  LoadTarget target;
  PhaseConfig phase;
  int round = 0;                      // only labels the result line
  std::vector<uint64_t> checkpoints;  // memory growth: cumulative call counts
};

// Throws std::invalid_argument with a readable message for a bad command line.
DriverOptions ParseDriverOptions(int argc, char** argv);

extern const char* const kDriverUsage;

}  // namespace Bench

#endif  // BENCH_DRIVER_OPTIONS_H
