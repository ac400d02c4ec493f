// TraceEvent: widens a narrow text and sends it through the module-wide composite.
#include "diagnostics/trace_event.h"

#include <string>

#include "diagnostics/composite_trace_logic.h"

namespace Common {

void TraceEvent(int32_t level, uint32_t category, uint32_t code, const char* text) {
  TraceLogic* composite = ModuleTraceLogic();
  if (composite == nullptr) return;
  if (text == nullptr) {
    composite->Trace(0, level, category, code, nullptr);
    return;
  }
  std::u16string wide;
  for (const char* byte = text; *byte != 0; ++byte) {
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*byte)));
  }
  composite->Trace(0, level, category, code, wide.c_str());
}

}  // namespace Common
