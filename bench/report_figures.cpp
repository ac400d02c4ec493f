// Groups the load phases' result lines by operation, transport, thread count and
// client, and takes medians and ranges over the rounds.
#include "report_figures.h"

#include <algorithm>

namespace Bench {

double Spread::HalfRangePercent() const {
  // A zero median would make the share a division by zero, so it yields NaN, which Cell prints as
  // a dash. Otherwise a range of 90 to 110 around 100 gives 20 / 2 / 100 * 100 = 10.
  if (std::isnan(median) || median == 0) return NAN;
  return (max - min) / 2 / median * 100;
}

// Takes a copy because it removes elements. NaN has to go before the median and the extremes are
// taken, since it compares false with every number and would upset their ordering. With nothing
// left, the Spread keeps its NaN defaults.
Spread SpreadOf(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  Spread spread;
  if (values.empty()) return spread;
  spread.median = Median(values);
  spread.min = *std::min_element(values.begin(), values.end());
  spread.max = *std::max_element(values.begin(), values.end());
  return spread;
}

namespace {

// The scale is applied to each round's value before the summary: 20480 KiB times 1 / 1024 enters
// as 20 MiB.
Spread FieldSpread(const std::vector<const ResultLine*>& lines, const char* name,
                   double scale = 1) {
  std::vector<double> values;
  for (const ResultLine* line : lines) values.push_back(line->Number(name) * scale);
  return SpreadOf(values);
}

// A line with an empty transport is filed under "http", so it joins the group of the lines that
// name it.
PhaseKey KeyOf(const ResultLine& line) {
  const std::string& transport = line.Text("transport");
  return PhaseKey{line.Text("op"), transport.empty() ? "http" : transport,
                  static_cast<int>(line.Number("threads")), line.Text("mode")};
}

}  // namespace

FigureTable SummarizePhases(const std::vector<ResultLine>& lines) {
  // The groups only point at the caller's lines; the table returned holds plain numbers and does
  // not depend on them.
  std::map<PhaseKey, std::vector<const ResultLine*>> groups;
  for (const ResultLine& line : lines) {
    if (line.kind == "result") groups[KeyOf(line)].push_back(&line);
  }
  FigureTable table;
  for (const auto& [key, group] : groups) {
    Figures& f = table[key];
    // Counts the lines of the group, including those whose value for some figure is NaN and is
    // dropped from its spread.
    f.rounds = static_cast<int>(group.size());
    f.requests = FieldSpread(group, "requests");
    f.rps = FieldSpread(group, "rps");
    f.p50 = FieldSpread(group, "p50_us");
    f.p99 = FieldSpread(group, "p99_us");
    f.cpu = FieldSpread(group, "cpu_us");
    f.rssMiB = FieldSpread(group, "rss_kib", 1.0 / 1024);
    for (const ResultLine* line : group) f.failures += line->Number("failures");
  }
  return table;
}

const Figures* Find(const FigureTable& table, const std::string& op, const std::string& transport,
                    int threads, const std::string& mode) {
  // Looks up without inserting, so asking for an absent phase leaves the table unchanged. The
  // pointer lasts only as long as the table's entry.
  const auto found = table.find(PhaseKey{op, transport, threads, mode});
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace Bench
