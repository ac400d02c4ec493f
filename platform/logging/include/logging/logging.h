// liblogging: tagged log lines and a tracer for trace events. Every call is safe
// from several threads at once. See the README for where lines go.
#ifndef LOGGING_LOGGING_H
#define LOGGING_LOGGING_H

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

#endif  // LOGGING_LOGGING_H
