// Captures liblogging's lines and trace events for the lifetime of the object
// (they go nowhere else then).
#ifndef TESTS_SUPPORT_LOG_CAPTURE_H
#define TESTS_SUPPORT_LOG_CAPTURE_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logging.h"

namespace TestSupport {

// A copy of one logged line; absent texts become "".
struct CapturedLine {
  std::string module;
  int32_t level = 0;
  std::string file;
  std::string function;
  int32_t line = 0;
  std::string text;

  static CapturedLine From(const Logging_Line& line);
};

struct CapturedEvent {
  Logging_TraceKind kind;
  uint32_t context;
  int32_t level;
  uint32_t category;
  uint32_t code;
  bool hasText;
  std::u16string text;
  uint32_t values[3];
  const Common::Error* error;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> Lines() const;
  std::vector<CapturedEvent> Events() const;
  // The text of every line and every trace event captured, one a line (trace texts
  // with each character beyond ASCII as '?').
  std::string All() const;
  // Waits until a line or trace event holding text has been captured; false after a
  // long time.
  bool WaitFor(const std::string& text) const;

 private:
  static void OnLine(void* context, const Logging_Line* line);
  static void OnTrace(void* context, const Logging_TraceEvent* event);

  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<CapturedLine> lines_;
  std::vector<CapturedEvent> events_;
  std::vector<std::string> texts_;  // lines' and events' texts in arrival order
};

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_LOG_CAPTURE_H
