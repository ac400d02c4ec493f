// Formats the report's cells.
#include "report_cells.h"

#include <cmath>
#include <cstdio>

namespace Bench {

std::string Cell(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A median of 10 with rounds from 9 to 11 in "%.2f" reads "10.00 ±10%".
std::string SpreadCell(const Spread& spread, const char* format) {
  if (std::isnan(spread.median)) return "-";
  return Cell(spread.median, format) + " ±" + Cell(spread.HalfRangePercent(), "%.0f") + "%";
}

std::string RatioCell(double ratio, const Target& target) {
  // An infinite ratio comes from a zero divisor and is shown as a dash, like a missing one.
  if (std::isnan(ratio) || std::isinf(ratio)) return "-";
  std::string text = Cell(ratio, "%.3f");
  // A ratio of 1.3 against at most 1.25 reads "1.300 <=1.25!"; a met target ends in a blank, so
  // both forms have the same width.
  if (target.set) text += " " + target.Text() + (target.Met(ratio) ? " " : "!");
  return text;
}

}  // namespace Bench
