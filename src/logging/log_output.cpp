// The destination of lines and events, read from the environment on first use
// (ASC_LOG_FILE, ASC_LOG_LEVEL), the level a host sets instead, and the sink that
// replaces the destination.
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
      variableLevel_ = std::atoi(level);
      hasVariableLevel_ = true;
    }
  }

  bool WantsLine(int32_t level) {
    std::lock_guard<std::mutex> lock(mutex_);
    return sink_.line != nullptr || level >= MinimumLevel();
  }

  void Line(const Logging_Line& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_.line != nullptr) {
      sink_.line(sink_.context, &line);
    } else if (line.level >= MinimumLevel()) {
      Write(FormatLogLine(line));
    }
  }

  void Trace(const Logging_TraceEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_.trace != nullptr) {
      sink_.trace(sink_.context, &event);
    } else if (event.level >= MinimumLevel()) {
      Write(FormatTraceEvent(event));
    }
  }

  void SetSink(const Logging_Sink* sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = sink == nullptr ? Logging_Sink{} : *sink;
  }

  void SetLevel(int32_t minimum) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLevel_ = minimum;
    hasSetLevel_ = true;
  }

  void SetDefaultLevel(int32_t minimum) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultLevel_ = minimum;
  }

  int32_t Level() {
    std::lock_guard<std::mutex> lock(mutex_);
    return MinimumLevel();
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

  // The host's level beats the variable's, which beats the default. Under mutex_.
  int32_t MinimumLevel() const {
    if (hasSetLevel_) return setLevel_;
    return hasVariableLevel_ ? variableLevel_ : defaultLevel_;
  }

  std::mutex mutex_;
  int fd_ = STDERR_FILENO;
  int32_t defaultLevel_ = kDefaultMinimumLevel;
  int32_t variableLevel_ = 0;
  bool hasVariableLevel_ = false;
  int32_t setLevel_ = 0;
  bool hasSetLevel_ = false;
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

LOGGING_API void Logging_SetLevel(int32_t minimum) { Logging::TheOutput().SetLevel(minimum); }

LOGGING_API void Logging_SetDefaultLevel(int32_t minimum) {
  Logging::TheOutput().SetDefaultLevel(minimum);
}

LOGGING_API int32_t Logging_GetLevel() { return Logging::TheOutput().Level(); }
