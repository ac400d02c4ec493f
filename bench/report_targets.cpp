// The targets of the report's ratios, per libcurl generation.
#include "report_targets.h"

#include <cmath>
#include <cstdio>

namespace Bench {

// An absent target counts as met, so RatioCell has nothing to mark. The strict flag matters only
// for lower bounds: 1.00 against 1.00 passes ">=" but fails ">".
bool Target::Met(double ratio) const {
  if (!set) return true;
  if (!atLeast) return ratio <= bound;
  return strict ? ratio > bound : ratio >= bound;
}

std::string Target::Text() const {
  if (!set) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%s%.2f", atLeast ? (strict ? ">" : ">=") : "<=", bound);
  return text;
}

namespace {

// Before 8.1.0 every attempt runs on a fresh copy of the template handle.
constexpr TargetSet kCopiedHandle{
    "libcurl < 8.1.0", 1.20, 1.25, 0.90, 0.95, 1.15, NAN, 1.25, NAN, 3.0, 2.0};
// The values are positional and must follow the field order of TargetSet. This set also bounds the
// HTTPS p50 (1.10) and the curlpp throughput (1.00), both NaN in the other one.
constexpr TargetSet kReusedHandle{
    "libcurl >= 8.1.0", 1.08, 1.08, 0.95, 0.95, 1.10, 1.10, 1.25, 1.00, 3.0, 2.0};

// Turns a NaN bound into an unset Target; as a real bound, NaN would fail every comparison and
// mark each ratio as missed.
Target AtMost(double bound) { return std::isnan(bound) ? Target{} : Target{true, false, bound}; }
Target AtLeast(double bound) { return std::isnan(bound) ? Target{} : Target{true, true, bound}; }

}  // namespace

const TargetSet& TargetsFor(const std::string& libcurlVersion) {
  unsigned major = 0;
  unsigned minor = 0;
  // Parsed as numbers because text order would put "8.14" before "8.2". "8.14.1" gives 8 and 14
  // and selects kReusedHandle; a version that does not parse gets kCopiedHandle.
  if (std::sscanf(libcurlVersion.c_str(), "%u.%u", &major, &minor) != 2) return kCopiedHandle;
  return major > 8 || (major == 8 && minor >= 1) ? kReusedHandle : kCopiedHandle;
}

Target AnchorTarget(const TargetSet& set, const std::string& figure, const std::string& transport) {
  const bool https = transport == "https";
  if (figure == "rps") return AtLeast(https ? set.rpsHttps : set.rpsHttp);
  if (figure == "p50") return AtMost(https ? set.p50Https : set.p50Http);
  // TargetSet has no p99 bound for HTTPS, so that case falls through to no target.
  if (figure == "p99" && !https) return AtMost(set.p99Http);
  return Target{};  // CPU: the paired ratio carries the target
}

Target CurlppTarget(const TargetSet& set, const std::string& figure) {
  if (figure != "rps" || std::isnan(set.curlppRps)) return Target{};
  // The last field makes the bound strict: a ratio of exactly 1.00 misses it.
  return Target{true, true, set.curlppRps, true};
}

Target CpprestTarget(const TargetSet& set, const std::string& figure, int threads) {
  if (figure != "rps") return Target{};
  // Only 1, 8 and 64 threads have a bound; other counts show the ratio alone.
  if (threads == 1 || threads == 8) return AtLeast(set.cpprestRpsLowT);
  if (threads == 64) return AtLeast(set.cpprestRps64);
  return Target{};
}

Target PairedTarget(const TargetSet& set) { return AtMost(set.pairedCpu); }

Target InstructionTarget(const TargetSet& set, const std::string& op) {
  return op == "tenant" ? AtMost(set.tenantInstructions) : Target{};
}

}  // namespace Bench
