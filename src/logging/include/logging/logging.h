// liblogging: tagged log lines and a tracer for trace events. Every call is safe
// from several threads at once. Lines and events go to standard error, or to the
// file named by ASC_LOG_FILE; ASC_LOG_LEVEL sets the lowest level written (see
// docs/logging.md), unless a host sets it (Logging_SetLevel). A host or a test may
// capture them instead (Logging_SetSink).
#ifndef LOGGING_LOGGING_LOGGING_H
#define LOGGING_LOGGING_LOGGING_H

#include <cstdarg>
#include <cstdint>

#define LOGGING_API extern "C" __attribute__((visibility("default")))

namespace Common {
class Error;
}

// A source place as three opaque words, made by Logging_BuildLineTag.
struct Logging_LineTag {
  uint32_t words[3];
};

// The tracer: a table of entries, each called with the tracer as first argument.
// Entries 0 and 1 are reserved. Category and code are 16-bit values passed widened.
struct Logging_Tracer {
  void (*reserved0)(const Logging_Tracer* tracer);
  void (*reserved1)(const Logging_Tracer* tracer);
  void (*traceText)(const Logging_Tracer* tracer, uint32_t context, int32_t level,
                    uint32_t category, uint32_t code, const char16_t* text);
  void (*traceData)(const Logging_Tracer* tracer, uint32_t context, int32_t level,
                    uint32_t category, uint32_t code, uint32_t value1, uint32_t value2,
                    uint32_t value3);
  void (*traceError)(const Logging_Tracer* tracer, uint32_t context, int32_t level,
                     const Common::Error* error);
};

// file and function must have static storage duration.
LOGGING_API Logging_LineTag Logging_BuildLineTag(const char* file, const char* function,
                                                 int32_t line);
// Writes one line: time, module, level, place and the formatted text.
LOGGING_API void Logging_LogWithTag(const char* module, int32_t level, Logging_LineTag tag,
                                    const char* format, va_list args);
// Never null.
LOGGING_API const Logging_Tracer* Logging_GetTracer();

// --- Capturing lines and events (hosts and tests) ---

// One log line as a sink receives it. The pointers are valid during the call only.
struct Logging_Line {
  const char* module;
  int32_t level;
  const char* file;      // from the line tag; null for a tag liblogging did not make
  const char* function;  // from the line tag; null likewise
  int32_t line;          // from the line tag
  const char* text;      // the formatted text, without a line feed
};

enum Logging_TraceKind : int32_t {
  Logging_TraceKindText = 0,   // tracer entry traceText
  Logging_TraceKindData = 1,   // tracer entry traceData
  Logging_TraceKindError = 2,  // tracer entry traceError
};

// One trace event as a sink receives it. The pointers are valid during the call only.
struct Logging_TraceEvent {
  Logging_TraceKind kind;
  uint32_t context;
  int32_t level;
  uint32_t category;           // text and data events
  uint32_t code;               // text and data events
  const char16_t* text;        // text events; may be null
  uint32_t values[3];          // data events
  const Common::Error* error;  // error events
};

// Callbacks are called one at a time (never concurrently) and must not call
// liblogging themselves. A null callback leaves that kind going to the usual
// destination.
struct Logging_Sink {
  void* context;
  void (*line)(void* context, const Logging_Line* line);
  void (*trace)(void* context, const Logging_TraceEvent* event);
};

// While a sink is set, every line and event goes to it, whatever its level, instead
// of the destination. The sink is copied; null restores the destination. When this
// returns, no call into the previous sink is in progress.
LOGGING_API void Logging_SetSink(const Logging_Sink* sink);

// --- The lowest level written (hosts that own their logging) ---

// The lowest level written to the destination, from then on: it beats ASC_LOG_LEVEL.
// A sink still receives every line and event.
LOGGING_API void Logging_SetLevel(int32_t minimum);
// The lowest level written when neither Logging_SetLevel nor ASC_LOG_LEVEL set one
// (2 unless changed).
LOGGING_API void Logging_SetDefaultLevel(int32_t minimum);
// The lowest level written now: Logging_SetLevel's, else ASC_LOG_LEVEL's, else the
// default.
LOGGING_API int32_t Logging_GetLevel();

#endif  // LOGGING_LOGGING_LOGGING_H
