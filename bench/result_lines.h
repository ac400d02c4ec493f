// The load driver's and the ceiling's output lines: a kind word followed by
// name=value fields, such as "result mode=anchor op=tenant threads=8 rps=...".
#ifndef BENCH_RESULT_LINES_H
#define BENCH_RESULT_LINES_H

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace Bench {

struct ResultLine {
  std::string kind;  // "result", "growth", "paired" or "callgrind"
  std::map<std::string, std::string> fields;

  const std::string& Text(const std::string& name) const;  // empty when missing
  double Number(const std::string& name) const;            // NaN when missing or not a number
};

// Every line of input that starts with "result ", "growth ", "paired " or "callgrind ";
// others are skipped.
std::vector<ResultLine> ReadResultLines(std::istream& input);

// The median of the numbers that are not NaN; NaN when there are none.
double Median(std::vector<double> values);

}  // namespace Bench

#endif  // BENCH_RESULT_LINES_H
