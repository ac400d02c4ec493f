// LogCapture: a liblogging sink that copies everything it receives.
#include "log_capture.h"

namespace CoreTest {
namespace {

// While a LogCapture exists, the logging library calls its static callbacks, which find the object
// through the context pointer and append copies of each line or event. One mutex guards both
// lists, and the getters return copies, so other threads may log while a test reads. Null strings
// in a line are stored as empty ones.
std::string OrEmpty(const char* text) { return text == nullptr ? std::string() : text; }

}  // namespace

LogCapture::LogCapture() {
  const Logging_Sink sink{this, &LogCapture::OnLine, &LogCapture::OnTrace};
  Logging_SetSink(&sink);
}

// The sink points to this object, so it is removed before the lists and the mutex are destroyed.
LogCapture::~LogCapture() { Logging_SetSink(nullptr); }

std::vector<CapturedLine> LogCapture::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<CapturedEvent> LogCapture::Events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

void LogCapture::OnLine(void* context, const Logging_Line* line) {
  auto* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(CapturedLine{OrEmpty(line->module), line->level, OrEmpty(line->file),
                                      OrEmpty(line->function), line->line, OrEmpty(line->text)});
}

void LogCapture::OnTrace(void* context, const Logging_TraceEvent* event) {
  auto* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // The flag keeps a null text apart from an empty one, since both are stored as an empty string.
  CapturedEvent copy{event->kind,
                     event->context,
                     event->level,
                     event->category,
                     event->code,
                     event->text != nullptr,
                     event->text != nullptr ? std::u16string(event->text) : std::u16string(),
                     {event->values[0], event->values[1], event->values[2]},
                     event->error};
  self->events_.push_back(copy);
}

}  // namespace CoreTest
