// Counts of the requests the server has received, per raw request path.
#ifndef LOCAL_SERVER_REQUEST_STATS_H
#define LOCAL_SERVER_REQUEST_STATS_H

#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace LocalServer {

class RequestStats {
 public:
  void Count(const std::string& method, const std::string& raw_path);
  void Clear();
  // {"total": N, "paths": {path: count}, "requests": {"METHOD path": count}}
  Json::Value Describe() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t total_ = 0;
  std::map<std::string, std::uint64_t> paths_;
  std::map<std::string, std::uint64_t> requests_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_REQUEST_STATS_H
