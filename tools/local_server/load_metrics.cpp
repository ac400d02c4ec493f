// Lock-free counters: every request thread adds to them, the metrics file's thread takes
// one second's worth at a time.
#include "load_metrics.h"

namespace LocalServer {

void LoadMetrics::Arrived() {
  second_.arrived.fetch_add(1, std::memory_order_relaxed);
  totals_.arrived.fetch_add(1, std::memory_order_relaxed);
}

void LoadMetrics::Add(Counters& counters, Outcome outcome) {
  switch (outcome) {
    case Outcome::kAnswered:
      counters.answered.fetch_add(1, std::memory_order_relaxed);
      break;
    case Outcome::kGone:
      counters.gone.fetch_add(1, std::memory_order_relaxed);
      break;
    case Outcome::kStatus503:
      counters.status_503.fetch_add(1, std::memory_order_relaxed);
      break;
  }
}

void LoadMetrics::Ended(Outcome outcome) {
  Add(second_, outcome);
  Add(totals_, outcome);
}

LoadCounts LoadMetrics::TakeSecond() {
  LoadCounts counts;
  counts.arrived = second_.arrived.exchange(0);
  counts.answered = second_.answered.exchange(0);
  counts.gone = second_.gone.exchange(0);
  counts.status_503 = second_.status_503.exchange(0);
  return counts;
}

LoadCounts LoadMetrics::Totals() const {
  LoadCounts counts;
  counts.arrived = totals_.arrived.load();
  counts.answered = totals_.answered.load();
  counts.gone = totals_.gone.load();
  counts.status_503 = totals_.status_503.load();
  return counts;
}

void LoadMetrics::ClearTotals() {
  totals_.arrived = 0;
  totals_.answered = 0;
  totals_.gone = 0;
  totals_.status_503 = 0;
}

Json::Value LoadMetrics::Describe(const LoadCounts& counts) {
  Json::Value description(Json::objectValue);
  description["arrived"] = static_cast<Json::UInt64>(counts.arrived);
  description["answered"] = static_cast<Json::UInt64>(counts.answered);
  description["gone"] = static_cast<Json::UInt64>(counts.gone);
  description["status_503"] = static_cast<Json::UInt64>(counts.status_503);
  return description;
}

}  // namespace LocalServer
