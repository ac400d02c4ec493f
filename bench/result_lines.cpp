// Reads result lines and takes medians of their figures.
#include "result_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace Bench {

// Turns text lines into records keyed by field name, then reads figures out of them as doubles for
// a median. A missing or malformed figure travels as NaN, which Median drops, so one bad line does
// not spoil a result.
const std::string& ResultLine::Text(const std::string& name) const {
  static const std::string kEmpty;
  const auto found = fields.find(name);
  return found == fields.end() ? kEmpty : found->second;
}

double ResultLine::Number(const std::string& name) const {
  const std::string& text = Text(name);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "12ms" stops at "m" and gives NaN. Empty text needs its own
  // test, since strtod would stop at the terminator and return 0.
  if (text.empty() || *end != '\0') return std::numeric_limits<double>::quiet_NaN();
  return value;
}

std::vector<ResultLine> ReadResultLines(std::istream& input) {
  std::vector<ResultLine> lines;
  std::string text;
  while (std::getline(input, text)) {
    std::istringstream words(text);
    ResultLine line;
    words >> line.kind;
    if (line.kind != "result" && line.kind != "growth" && line.kind != "paired" &&
        line.kind != "callgrind")
      continue;
    std::string word;
    while (words >> word) {
      const size_t equals = word.find('=');
      // The first "=" splits, so "a=b=c" stores "b=c" under "a"; a repeated name keeps its last
      // value.
      if (equals != std::string::npos)
        line.fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

double Median(std::vector<double> values) {
  // NaN must go before sorting, because it breaks the ordering std::sort requires.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // For 1, 2, 4, 10 middle is 2, giving (2 + 4) / 2 = 3.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace Bench
