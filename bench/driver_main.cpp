// Runs a load driver: the tenant query or the token request against a server on
// loopback through one mode, and one line of figures per phase for the report.
#include "driver_main.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "driver_options.h"
#include "load_mode.h"
#include "load_phase.h"
#include "process_usage.h"

namespace Bench {
namespace {

void PrintResult(const DriverOptions& options, const PhaseResult& result) {
  // With no calls the divisor is 1, which avoids a division by zero. Otherwise 0.5 CPU seconds
  // over 10000 calls print as cpu_us=50.000.
  const double calls = result.calls == 0 ? 1 : static_cast<double>(result.calls);
  std::printf(
      "result mode=%s op=%s transport=%s threads=%d round=%d requests=%llu failures=%llu "
      "seconds=%.6f rps=%.1f p50_us=%.2f p99_us=%.2f cpu_us=%.3f rss_kib=%llu\n",
      options.mode.c_str(), options.operationName.c_str(), TransportOf(options.target),
      options.phase.threads, options.round, static_cast<unsigned long long>(result.calls),
      static_cast<unsigned long long>(result.failures), result.seconds,
      result.seconds > 0 ? result.calls / result.seconds : 0.0, result.p50Micros, result.p99Micros,
      result.cpuSeconds * 1e6 / calls, static_cast<unsigned long long>(PeakResidentKiB()));
}

// Memory growth: the same callers' process keeps calling up to each checkpoint.
int RunGrowth(LoadMode& mode, DriverOptions options) {
  // `options` is this function's own copy, so the changes to the phase stay here.
  options.phase.timeEachCall = false;
  uint64_t done = 0;
  uint64_t failures = 0;
  for (uint64_t checkpoint : options.checkpoints) {
    // Checkpoints are cumulative: 100000,1000000 runs 100000 calls and then 900000 more. This
    // replaces any --calls value.
    options.phase.calls = checkpoint - done;
    const PhaseResult result = RunPhase(mode, options.phase);
    // Adds what the phase reports rather than what was asked for, so a shortfall is carried into
    // the next step.
    done += result.calls;
    failures += result.failures;
    // The calls and failures are totals since the first step, while the seconds cover this step
    // alone.
    std::printf(
        "growth mode=%s op=%s transport=%s threads=%d calls=%llu failures=%llu "
        "seconds=%.3f rss_kib=%llu\n",
        options.mode.c_str(), options.operationName.c_str(), TransportOf(options.target),
        options.phase.threads, static_cast<unsigned long long>(done),
        static_cast<unsigned long long>(failures), result.seconds,
        static_cast<unsigned long long>(PeakResidentKiB()));
    // Shows each line as soon as its step ends, even when stdout is a pipe or file and the next
    // step is long.
    std::fflush(stdout);
    options.phase.warmupCallsPerThread = 0;  // the first step warmed the process up
  }
  // Failed calls do not change the exit code; they show only in the printed counts.
  return 0;
}

}  // namespace

// Returns 0 after a completed run, 2 for a bad command line or a mode the factory does not have,
// and 1 when making or running the mode throws. Usage is printed only for a command line that does
// not parse.
int DriverMain(int argc, char** argv, const char* program, const ModeFactory& factory) {
  DriverOptions options;
  try {
    options = ParseDriverOptions(argc, argv);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "%s: %s\n%s", program, problem.what(), kDriverUsage);
    return 2;
  }
  try {
    // Owned inside the try block, so the mode is destroyed, with whatever its destructor shuts
    // down, before this function returns.
    std::unique_ptr<LoadMode> mode = factory(options.mode, options.target, options.operation);
    if (!mode) {
      std::fprintf(stderr, "%s: no mode %s here\n", program, options.mode.c_str());
      return 2;
    }
    if (!options.checkpoints.empty()) return RunGrowth(*mode, options);
    // The phase finishes before PrintResult starts, so the peak memory read there includes the
    // run.
    PrintResult(options, RunPhase(*mode, options.phase));
    return 0;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.what());
    return 1;
  }
}

}  // namespace Bench
