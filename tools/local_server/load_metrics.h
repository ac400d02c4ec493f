// What became of the requests the server received, per second and in total: every request
// that arrives ends as exactly one of answered (its caller still waited: the goodput),
// gone (its caller had gone before the answer was written) or a 503.
#ifndef LOCAL_SERVER_LOAD_METRICS_H
#define LOCAL_SERVER_LOAD_METRICS_H

#include <json/value.h>

#include <atomic>
#include <cstdint>

namespace LocalServer {

enum class Outcome { kAnswered, kGone, kStatus503 };

struct LoadCounts {
  std::uint64_t arrived = 0;
  std::uint64_t answered = 0;
  std::uint64_t gone = 0;
  std::uint64_t status_503 = 0;
};

class LoadMetrics {
 public:
  void Arrived();
  void Ended(Outcome outcome);

  // The counts since the last call (or the start), which begin again from zero.
  LoadCounts TakeSecond();
  // The counts since the start or the last ClearTotals.
  LoadCounts Totals() const;
  void ClearTotals();

  // {"arrived", "answered", "gone", "status_503"}
  static Json::Value Describe(const LoadCounts& counts);

 private:
  struct Counters {
    std::atomic<std::uint64_t> arrived{0};
    std::atomic<std::uint64_t> answered{0};
    std::atomic<std::uint64_t> gone{0};
    std::atomic<std::uint64_t> status_503{0};
  };
  static void Add(Counters& counters, Outcome outcome);

  Counters second_;
  Counters totals_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_LOAD_METRICS_H
