// The targets of the report's ratios.
#include "report_targets.h"

#include <cstdio>

namespace Bench {

std::string Target::Text() const {
  if (!set) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%s%.2f", atLeast ? ">=" : "<=", bound);
  return text;
}

Target AnchorTarget(const std::string& figure, const std::string& transport) {
  if (transport == "https") return figure == "rps" ? Target{true, true, 0.95} : Target{};
  if (figure == "rps") return Target{true, true, 0.90};
  if (figure == "p50") return Target{true, false, 1.15};
  if (figure == "p99") return Target{true, false, 1.25};
  return Target{};  // CPU: the paired ratio carries the target
}

Target CpprestTarget(const std::string& figure, int threads) {
  if (figure != "rps") return Target{};
  if (threads == 1 || threads == 8) return Target{true, true, 3.0};
  if (threads == 64) return Target{true, true, 2.0};
  return Target{};
}

}  // namespace Bench
