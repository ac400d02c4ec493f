// The report's cells: a number in a format, a median with its spread, a ratio with
// its target.
#ifndef BENCH_REPORT_CELLS_H
#define BENCH_REPORT_CELLS_H

#include <string>

#include "report_figures.h"
#include "report_targets.h"

namespace Bench {

std::string Cell(double value, const char* format);  // "-" for NaN
// "median ±h%": h is half the range of the rounds as a share of the median.
std::string SpreadCell(const Spread& spread, const char* format);
// "ratio target", with a "!" when the ratio misses the target.
std::string RatioCell(double ratio, const Target& target);

}  // namespace Bench

#endif  // BENCH_REPORT_CELLS_H
