// Captures liblogging's lines and trace events for the lifetime of the object.
#ifndef TESTS_UNIT_CORE_LOG_CAPTURE_H
#define TESTS_UNIT_CORE_LOG_CAPTURE_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logging.h"

namespace CoreTest {

struct CapturedLine {
  std::string module;
  int32_t level;
  std::string file;
  std::string function;
  int32_t line;
  std::string text;
};

// A copy of the event duplicates text and values, but error remains a bare pointer: copying it
// neither owns nor extends the life of the Error.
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

  // Both getters return by value, so a test can walk its copy while later lines and events are
  // still being captured.
  std::vector<CapturedLine> Lines();
  std::vector<CapturedEvent> Events();

 private:
  // Static members have no this, so the callbacks can reach a LogCapture only through context.
  static void OnLine(void* context, const Logging_Line* line);
  static void OnTrace(void* context, const Logging_TraceEvent* event);

  std::mutex mutex_;
  std::vector<CapturedLine> lines_;
  std::vector<CapturedEvent> events_;
};

}  // namespace CoreTest

#endif  // TESTS_UNIT_CORE_LOG_CAPTURE_H
