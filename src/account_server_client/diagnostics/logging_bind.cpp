// Common::LoggingBind: each event goes to the tracer entry of its form.
#include "diagnostics/logging_bind.h"

#include "diagnostics/composite_trace_logic.h"
#include "logging/logging.h"

namespace Common {

LoggingBind::LoggingBind() { Register(); }

LoggingBind::~LoggingBind() { Unregister(); }

void LoggingBind::Trace(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                        const char16_t* text) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->traceText(tracer, context, level, category & 0xFFFF, code & 0xFFFF, text);
}

void LoggingBind::TraceData(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                            uint32_t value1, uint32_t value2, uint32_t value3) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->traceData(tracer, context, level, category & 0xFFFF, code & 0xFFFF, value1, value2,
                    value3);
}

void LoggingBind::TraceError(uint32_t context, int32_t level, const Error& error) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->traceError(tracer, context, level, &error);
}

void LoggingBind::Register() {
  RegisterTraceLogic(this);
  registered_ = true;
}

void LoggingBind::Unregister() {
  if (!registered_) return;
  UnregisterTraceLogic(this);
  registered_ = false;
}

}  // namespace Common
