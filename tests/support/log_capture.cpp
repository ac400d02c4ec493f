// LogCapture: a liblogging sink that copies everything it receives.
#include "support/log_capture.h"

#include <chrono>

namespace TestSupport {
namespace {

// Installs itself as the liblogging sink and keeps copies of the lines and trace events that
// arrive. The static callbacks get the object back through the context pointer, append under the
// mutex and wake WaitFor; the readers take the same mutex and return copies. Text goes into texts_
// in the same locked step as its record, so All and WaitFor see lines and events in one common
// order.
std::string OrEmpty(const char* text) { return text == nullptr ? std::string() : text; }

std::string Ascii(const char16_t* text) {
  std::string ascii;
  for (const char16_t* unit = text; unit != nullptr && *unit != 0; ++unit) {
    ascii += *unit < 0x80 ? static_cast<char>(*unit) : '?';
  }
  return ascii;
}

}  // namespace

LogCapture::LogCapture() {
  const Logging_Sink sink{this, &LogCapture::OnLine, &LogCapture::OnTrace};
  Logging_SetSink(&sink);
}

LogCapture::~LogCapture() { Logging_SetSink(nullptr); }

std::vector<CapturedLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<CapturedEvent> LogCapture::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::string LogCapture::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string all;
  for (const std::string& text : texts_) all += text + "\n";
  return all;
}

bool LogCapture::WaitFor(const std::string& text) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before the first wait, so text captured earlier counts too; a wake-up
  // searches all texts again.
  return added_.wait_for(lock, std::chrono::minutes(2), [&] {
    for (const std::string& captured : texts_) {
      if (captured.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

CapturedLine CapturedLine::From(const Logging_Line& line) {
  return CapturedLine{OrEmpty(line.module),   line.level, OrEmpty(line.file),
                      OrEmpty(line.function), line.line,  OrEmpty(line.text)};
}

void LogCapture::OnLine(void* context, const Logging_Line* line) {
  auto* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(CapturedLine::From(*line));
  self->texts_.push_back(OrEmpty(line->text));
  self->added_.notify_all();
}

void LogCapture::OnTrace(void* context, const Logging_TraceEvent* event) {
  auto* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // hasText keeps a null text apart from an empty one. The error is copied as a pointer only, so
  // it can be followed just as long as the object behind it lives.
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
  self->texts_.push_back(Ascii(event->text));
  self->added_.notify_all();
}

}  // namespace TestSupport
