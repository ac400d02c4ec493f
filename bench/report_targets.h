// The figures the report sets beside each ratio: what the library aims at. Shown for
// reference and marked when missed; no test judges them.
#ifndef BENCH_REPORT_TARGETS_H
#define BENCH_REPORT_TARGETS_H

#include <string>

namespace Bench {

// A bound on a ratio: at least or at most the value; none when `set` is false.
struct Target {
  bool set = false;
  bool atLeast = true;
  double bound = 0;

  bool Met(double ratio) const { return !set || (atLeast ? ratio >= bound : ratio <= bound); }
  std::string Text() const;  // ">=0.90", "<=1.15" or "-"
};

// Library/anchor per phase, by figure ("rps", "p50", "p99", "cpu") and transport.
Target AnchorTarget(const std::string& figure, const std::string& transport);
// Library/cpprestsdk throughput by thread count.
Target CpprestTarget(const std::string& figure, int threads);

constexpr double kPairedCpuTarget = 1.20;      // library/anchor CPU per call, paired, T = 1
constexpr double kOwnCostPercentTarget = 5.0;  // of the anchor's p50 at T = 1
constexpr double kGrowthTarget = 1.05;         // memory after 1e6 calls / after 1e5

}  // namespace Bench

#endif  // BENCH_REPORT_TARGETS_H
