// --metrics-file: one JSON line a second, for the second that just ended:
//   {"time": UNIX_SECOND, "arrived", "answered", "gone", "status_503", "waiting", "rate",
//    "queue"}
// written and flushed as each whole second of the system clock passes, so that lines of
// several processes on one machine can be put side by side by their time.
#ifndef LOCAL_SERVER_METRICS_FILE_H
#define LOCAL_SERVER_METRICS_FILE_H

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "capacity_model.h"
#include "load_metrics.h"

namespace LocalServer {

class MetricsFile {
 public:
  MetricsFile(LoadMetrics& metrics, const CapacityModel& capacity)
      : metrics_(metrics), capacity_(capacity) {}
  ~MetricsFile();
  MetricsFile(const MetricsFile&) = delete;
  MetricsFile& operator=(const MetricsFile&) = delete;

  // Opens (truncates) the file and starts writing; false with `error` when it cannot.
  bool Start(const std::string& path, std::string& error);
  // Writes nothing more; the last partial second is left out.
  void Stop();

 private:
  void Write();
  void WriteLine(long long second);

  LoadMetrics& metrics_;
  const CapacityModel& capacity_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_METRICS_FILE_H
