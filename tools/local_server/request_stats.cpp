// Request counting for tests that check how many attempts reached the server.
#include "request_stats.h"

namespace LocalServer {

// Counts requests in total, per path and per method with path, and reports the counts as JSON. One
// mutex covers all three, so a report never shows a request in one count and not in another.
void RequestStats::Count(const std::string& method, const std::string& raw_path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++total_;
  ++paths_[raw_path];
  ++requests_[method + " " + raw_path];
}

void RequestStats::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = 0;
  paths_.clear();
  requests_.clear();
}

Json::Value RequestStats::Describe() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value stats(Json::objectValue);
  stats["total"] = static_cast<Json::UInt64>(total_);
  // Set up front so that both members appear as empty objects even before the first request.
  stats["paths"] = Json::Value(Json::objectValue);
  stats["requests"] = Json::Value(Json::objectValue);
  for (const auto& [path, count] : paths_) stats["paths"][path] = static_cast<Json::UInt64>(count);
  for (const auto& [key, count] : requests_) {
    stats["requests"][key] = static_cast<Json::UInt64>(count);
  }
  return stats;
}

}  // namespace LocalServer
