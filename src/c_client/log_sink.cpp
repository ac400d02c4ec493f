// asc_set_log_sink and asc_set_log_level over liblogging: the host's sink behind a
// liblogging sink that filters by level and hands on one text per line or event, and
// the default that keeps a C host quiet below warnings.
#include "log_sink.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "account_server/c_client.h"
#include "account_server/error.h"
#include "logging/logging.h"
#include "logging_entries.h"
#include "shared/utf16_to_utf8.h"

namespace AscC {
namespace {

constexpr const char* kTraceModule = "trace";

struct HostSink {
  asc_log_sink sink;
  void* user;
};

// Trace events as text: the event's own text, the data values, or the error's code.
std::string EventText(const Logging_TraceEvent& event) {
  switch (event.kind) {
    case Logging_TraceKindText:
      return event.text == nullptr ? std::string() : Text::Utf16ToUtf8(event.text);
    case Logging_TraceKindData:
      return "data " + std::to_string(event.values[0]) + " " + std::to_string(event.values[1]) +
             " " + std::to_string(event.values[2]);
    case Logging_TraceKindError: {
      const Common::ErrorRecord* head = event.error == nullptr ? nullptr : event.error->GetHead();
      char code[24];
      std::snprintf(code, sizeof code, "0x%" PRIx32, head == nullptr ? 0u : head->code);
      return std::string("error ") + code;
    }
  }
  return std::string();
}

// liblogging's level, copied whenever it may change: the callbacks below run under
// liblogging's lock and must not ask it.
std::atomic<int32_t> g_Level{ASC_LOG_WARNING};

// liblogging calls these one at a time, under its own lock.
void OnLine(void* context, const Logging_Line* line) {
  if (line->level < g_Level.load(std::memory_order_relaxed)) return;
  const HostSink& host = *static_cast<const HostSink*>(context);
  host.sink(line->level, line->module == nullptr ? "" : line->module,
            line->text == nullptr ? "" : line->text, host.user);
}

void OnTrace(void* context, const Logging_TraceEvent* event) {
  if (event->level < g_Level.load(std::memory_order_relaxed)) return;
  const HostSink& host = *static_cast<const HostSink*>(context);
  try {
    const std::string text = EventText(*event);
    host.sink(event->level, kTraceModule, text.c_str(), host.user);
  } catch (...) {
    // Without memory the event is dropped rather than let out into liblogging.
  }
}

// The host's sink as liblogging holds it, and the level it filters by; each sink is
// replaced whole, so that a line in progress never sees half of a change.
class SinkSlot {
 public:
  void Set(asc_log_sink sink, void* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Logging().Complete()) return;
    UseQuietDefault();
    std::unique_ptr<HostSink> next;
    if (sink != nullptr) {
      next = std::make_unique<HostSink>(HostSink{sink, user});
      const Logging_Sink bound{next.get(), OnLine, OnTrace};
      Logging().setSink(&bound);
    } else {
      Logging().setSink(nullptr);
    }
    current_ = std::move(next);  // no call into the previous one is in progress now
  }

  void SetLevel(int32_t minimum) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Logging().Complete()) return;
    Logging().setLevel(minimum);
    g_Level.store(minimum, std::memory_order_relaxed);
  }

  void UseQuietDefaultLevel() {
    std::lock_guard<std::mutex> lock(mutex_);
    UseQuietDefault();
  }

  // At unload: liblogging must not keep pointers into this library.
  ~SinkSlot() {
    if (current_ != nullptr) Logging().setSink(nullptr);
  }

 private:
  // Under mutex_.
  void UseQuietDefault() {
    if (!Logging().Complete()) return;
    Logging().setDefaultLevel(ASC_LOG_WARNING);
    g_Level.store(Logging().getLevel(), std::memory_order_relaxed);
  }

  std::mutex mutex_;
  std::unique_ptr<HostSink> current_;
};

SinkSlot g_Sink;

}  // namespace

void UseQuietDefaultLevel() { g_Sink.UseQuietDefaultLevel(); }

}  // namespace AscC

ASC_C_API void asc_set_log_sink(asc_log_sink sink, void* user) {
  try {
    AscC::g_Sink.Set(sink, user);
  } catch (...) {
    // Out of memory for the slot: the lines keep their present destination.
  }
}

ASC_C_API void asc_set_log_level(int32_t minimum) { AscC::g_Sink.SetLevel(minimum); }
