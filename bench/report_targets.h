// The figures the report sets beside each ratio: what the library aims at. Shown for
// reference and marked when missed; no test judges them. They depend on the libcurl
// the run loaded: from 8.1.0 on, libhttp performs a context's easy handle again
// instead of a fresh copy per attempt, and is held to the anchor more closely.
#ifndef BENCH_REPORT_TARGETS_H
#define BENCH_REPORT_TARGETS_H

#include <string>

namespace Bench {

// A bound on a ratio: at least (or, strict, more than) or at most the value; none
// when `set` is false.
struct Target {
  bool set = false;
  bool atLeast = true;
  double bound = 0;
  bool strict = false;

  bool Met(double ratio) const;
  std::string Text() const;  // ">=0.90", ">1.00", "<=1.15" or "-"
};

// The bounds of one libcurl generation; a bound that is NaN has no target.
struct TargetSet {
  const char* name;           // which libcurls the set is for, for the report's header
  double pairedCpu;           // library/anchor CPU per call, paired, T = 1, at most
  double tenantInstructions;  // library/anchor instructions per tenant call, at most
  double rpsHttp;             // library/anchor throughput at every T, at least
  double rpsHttps;
  double p50Http;  // library/anchor p50 at every T, at most
  double p50Https;
  double p99Http;
  double curlppRps;       // library/curlpp throughput at every T, more than
  double cpprestRpsLowT;  // library/cpprestsdk throughput at T = 1 and 8, at least
  double cpprestRps64;    // at T = 64
};

// The set for a libcurl version such as "8.14.1": before 8.1.0 or from it on.
const TargetSet& TargetsFor(const std::string& libcurlVersion);

// Library/anchor per phase, by figure ("rps", "p50", "p99", "cpu") and transport.
Target AnchorTarget(const TargetSet& set, const std::string& figure, const std::string& transport);
// Library/curlpp per phase, by figure.
Target CurlppTarget(const TargetSet& set, const std::string& figure);
// Library/cpprestsdk throughput by thread count.
Target CpprestTarget(const TargetSet& set, const std::string& figure, int threads);
// The paired CPU ratio at T = 1 (every operation and transport).
Target PairedTarget(const TargetSet& set);
// Library/anchor instructions per call (callgrind) of an operation.
Target InstructionTarget(const TargetSet& set, const std::string& op);

constexpr double kOwnCostPercentTarget = 5.0;  // of the anchor's p50 at T = 1
constexpr double kGrowthTarget = 1.05;         // memory after 1e6 calls / after 1e5

}  // namespace Bench

#endif  // BENCH_REPORT_TARGETS_H
