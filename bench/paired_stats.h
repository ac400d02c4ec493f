// The statistics of the paired driver: the CPU ratio of two clients from blocks of
// calls run in alternation, with a bootstrap confidence interval over the pairs.
#ifndef BENCH_PAIRED_STATS_H
#define BENCH_PAIRED_STATS_H

#include <cstdint>
#include <vector>

namespace Bench {

// One pair of adjacent blocks: CPU seconds per call of each client in its block.
struct BlockPair {
  double library = 0;
  double anchor = 0;
};

struct RatioEstimate {
  double ratio = 0;  // sum of library over sum of anchor CPU (equal calls per block)
  double low = 0;    // 95 % percentile-bootstrap interval of that ratio
  double high = 0;
  double pairMedian = 0;  // median and quartiles of the per-pair ratios
  double pairP25 = 0;
  double pairP75 = 0;
};

// resamples: bootstrap draws of the pairs (with replacement); seed: fixed, so that the
// same samples give the same interval.
RatioEstimate EstimateRatio(const std::vector<BlockPair>& pairs, int resamples = 4000,
                            uint32_t seed = 12345);

// The value below which the fraction of the sorted values lies (linear between ranks).
double Quantile(std::vector<double> values, double fraction);

}  // namespace Bench

#endif  // BENCH_PAIRED_STATS_H
