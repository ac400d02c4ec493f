// The destination of lines and events, read from the environment on first use
// (ASC_LOG_FILE, ASC_LOG_LEVEL), and the sink that replaces it.
#include "log_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "line_format.h"
#include "no_destructor.h"

namespace Logging {
namespace {

// Levels below this are not written unless ASC_LOG_LEVEL says otherwise; the
// library's progress lines have level 2.
constexpr int32_t kDefaultMinimumLevel = 2;

class Output {
 public:
  Output() {
    if (const char* path = std::getenv("ASC_LOG_FILE"); path != nullptr && *path != 0) {
      const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) fd_ = fd;
    }
    if (const char* level = std::getenv("ASC_LOG_LEVEL"); level != nullptr && *level != 0) {
      minimumLevel_ = std::atoi(level);
    }
  }

  bool WantsLine(int32_t level) {
    std::lock_guard<std::mutex> lock(mutex_);
    return sink_.line != nullptr || level >= minimumLevel_;
  }

  void Line(const Logging_Line& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_.line != nullptr) {
      sink_.line(sink_.context, &line);
    } else if (line.level >= minimumLevel_) {
      Write(FormatLogLine(line));
    }
  }

  void Trace(const Logging_TraceEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_.trace != nullptr) {
      sink_.trace(sink_.context, &event);
    } else if (event.level >= minimumLevel_) {
      Write(FormatTraceEvent(event));
    }
  }

  void SetSink(const Logging_Sink* sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = sink == nullptr ? Logging_Sink{} : *sink;
  }

 private:
  // One write per line, so that lines of different threads and processes never mix.
  void Write(const std::string& text) {
    const std::string line = TimeStamp() + " " + text + "\n";
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t written = write(fd_, line.data() + done, line.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      done += static_cast<size_t>(written);
    }
  }

  std::mutex mutex_;
  int fd_ = STDERR_FILENO;
  int32_t minimumLevel_ = kDefaultMinimumLevel;
  Logging_Sink sink_{};
};

Output& TheOutput() {
  static NoDestructor<Output> output;
  return *output;
}

}  // namespace

bool WantsLine(int32_t level) { return TheOutput().WantsLine(level); }
void DeliverLine(const Logging_Line& line) { TheOutput().Line(line); }
void DeliverTrace(const Logging_TraceEvent& event) { TheOutput().Trace(event); }

}  // namespace Logging

LOGGING_API void Logging_SetSink(const Logging_Sink* sink) { Logging::TheOutput().SetSink(sink); }
