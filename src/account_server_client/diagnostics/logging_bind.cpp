// Logging::Bind: each event goes to the tracer entry of its form.
#include "diagnostics/logging_bind.h"

#include "diagnostics/composite_trace_logic.h"
#include "logging/logging.h"

namespace Logging {

// Keeps one object tied to the module-wide composite: construction adds it, and destruction takes
// it out unless Unregister already did. The three event forms share one path, in which the tracer
// is fetched and then passed back as the first argument of its own entry.
Bind::Bind() { Register(); }

Bind::~Bind() { Unregister(); }

void Bind::Trace(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                 const char16_t* text) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  // Category and code are cut to their low 16 bits: 0x10002 arrives as 2.
  tracer->traceText(tracer, context, level, category & 0xFFFF, code & 0xFFFF, text);
}

void Bind::TraceData(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                     uint32_t value1, uint32_t value2, uint32_t value3) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->traceData(tracer, context, level, category & 0xFFFF, code & 0xFFFF, value1, value2,
                    value3);
}

void Bind::TraceError(uint32_t context, int32_t level, const Common::Error& error) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->traceError(tracer, context, level, &error);
}

void Bind::Register() {
  Common::RegisterTraceLogic(this);
  registered_ = true;
}

void Bind::Unregister() {
  if (!registered_) return;
  Common::UnregisterTraceLogic(this);
  registered_ = false;
}

}  // namespace Logging
