// Logging_GetTracer: the one tracer table, whose entries hand events on.
#include "log_output.h"
#include "logging/logging.h"

namespace Logging {
namespace {

// Fills entries 0 and 1, so that calling either does nothing instead of jumping through a null
// pointer.
void Reserved(const Logging_Tracer*) {}

void TraceText(const Logging_Tracer*, uint32_t context, int32_t level, uint32_t category,
               uint32_t code, const char16_t* text) {
  // The braces zero the fields a text event does not set, so a sink finds null in error and zeros
  // in values.
  Logging_TraceEvent event{};
  event.kind = Logging_TraceKindText;
  event.context = context;
  event.level = level;
  event.category = category;
  event.code = code;
  event.text = text;
  // The level is not checked here: DeliverTrace decides, since a sink takes events of every level.
  DeliverTrace(event);
}

void TraceData(const Logging_Tracer*, uint32_t context, int32_t level, uint32_t category,
               uint32_t code, uint32_t value1, uint32_t value2, uint32_t value3) {
  Logging_TraceEvent event{};
  event.kind = Logging_TraceKindData;
  event.context = context;
  event.level = level;
  event.category = category;
  event.code = code;
  event.values[0] = value1;
  event.values[1] = value2;
  event.values[2] = value3;
  DeliverTrace(event);
}

void TraceError(const Logging_Tracer*, uint32_t context, int32_t level,
                const Common::Error* error) {
  Logging_TraceEvent event{};
  event.kind = Logging_TraceKindError;
  event.context = context;
  event.level = level;
  // Only the pointer is stored; the error stays the caller's and must outlive this call.
  event.error = error;
  DeliverTrace(event);
}

// Positional: the order must match the fields of Logging_Tracer. Being constexpr, the table is
// ready before any dynamic initializer runs.
constexpr Logging_Tracer kTracer = {Reserved, Reserved, TraceText, TraceData, TraceError};

}  // namespace
}  // namespace Logging

LOGGING_API const Logging_Tracer* Logging_GetTracer() { return &Logging::kTracer; }
