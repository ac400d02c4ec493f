// Ratio of sums over block pairs and its percentile-bootstrap interval: the pairs
// are drawn with replacement, the ratio computed for each draw, and the 2.5 % and
// 97.5 % quantiles of those ratios bound the interval.
#include "paired_stats.h"

#include <algorithm>
#include <random>

namespace Bench {

namespace {

// Each client is summed over the picked indices before the division, so a pair drawn twice counts
// twice. Pairs (1, 1) and (3, 2) give 4 / 3 = 1.333, where the mean of their own ratios would be
// 1.25. A zero anchor sum gives 0 instead of a division by zero.
double RatioOfSums(const std::vector<BlockPair>& pairs, const std::vector<size_t>& picks) {
  double library = 0;
  double anchor = 0;
  for (size_t pick : picks) {
    library += pairs[pick].library;
    anchor += pairs[pick].anchor;
  }
  return anchor > 0 ? library / anchor : 0;
}

}  // namespace

double Quantile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The rank is fractional: for 1, 2, 3, 4 and fraction 0.25 it is 0.75, so the result is 1 * 0.25
  // + 2 * 0.75 = 1.75.
  const double position = fraction * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(position);
  // At fraction 1 the upper neighbour would lie past the end, so it is held at the last element.
  const size_t above = std::min(values.size() - 1, below + 1);
  const double weight = position - static_cast<double>(below);
  return values[below] * (1 - weight) + values[above] * weight;
}

RatioEstimate EstimateRatio(const std::vector<BlockPair>& pairs, int resamples, uint32_t seed) {
  RatioEstimate estimate;
  if (pairs.empty()) return estimate;
  std::vector<size_t> picks(pairs.size());
  // Picking each pair once gives the ratio of the measured sample itself; the draws below
  // overwrite these picks.
  for (size_t i = 0; i < picks.size(); ++i) picks[i] = i;
  estimate.ratio = RatioOfSums(pairs, picks);
  std::mt19937 random(seed);
  // Both bounds are inclusive, and the early return for empty pairs keeps size() - 1 from
  // wrapping.
  std::uniform_int_distribution<size_t> draw(0, pairs.size() - 1);
  std::vector<double> ratios;
  ratios.reserve(resamples);
  for (int r = 0; r < resamples; ++r) {
    for (size_t& pick : picks) pick = draw(random);
    ratios.push_back(RatioOfSums(pairs, picks));
  }
  estimate.low = Quantile(ratios, 0.025);
  estimate.high = Quantile(ratios, 0.975);
  std::vector<double> perPair;
  for (const BlockPair& pair : pairs) {
    // A pair without anchor CPU has no ratio and is left out here, though it still counts in the
    // sums above.
    if (pair.anchor > 0) perPair.push_back(pair.library / pair.anchor);
  }
  estimate.pairMedian = Quantile(perPair, 0.5);
  estimate.pairP25 = Quantile(perPair, 0.25);
  estimate.pairP75 = Quantile(perPair, 0.75);
  return estimate;
}

}  // namespace Bench
