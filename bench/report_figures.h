// The load phases' figures summarized over the rounds: for every operation,
// transport, thread count and client, the median of each figure and its spread.
#ifndef BENCH_REPORT_FIGURES_H
#define BENCH_REPORT_FIGURES_H

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "result_lines.h"

namespace Bench {

// The median of a figure over the rounds and the range it came from.
struct Spread {
  double median = NAN;
  double min = NAN;
  double max = NAN;
  // Half the min-max range as a share of the median, in per cent.
  double HalfRangePercent() const;
};

struct Figures {
  int rounds = 0;
  Spread requests, rps, p50, p99, cpu, rssMiB;
  double failures = 0;  // summed over the rounds
};

struct PhaseKey {
  std::string op;         // "tenant" or "token"
  std::string transport;  // "http" or "https"
  int threads = 0;
  std::string mode;  // "library", "anchor", "curlpp", "cpprest" or "ceiling"
  bool operator<(const PhaseKey& other) const {
    return std::tie(op, transport, threads, mode) <
           std::tie(other.op, other.transport, other.threads, other.mode);
  }
};

using FigureTable = std::map<PhaseKey, Figures>;

Spread SpreadOf(std::vector<double> values);
FigureTable SummarizePhases(const std::vector<ResultLine>& lines);

// The figures of one phase, or nullptr when the run has none.
const Figures* Find(const FigureTable& table, const std::string& op, const std::string& transport,
                    int threads, const std::string& mode);

}  // namespace Bench

#endif  // BENCH_REPORT_FIGURES_H
