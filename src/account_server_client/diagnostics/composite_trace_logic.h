// The module-wide trace sink: fans every event out to the registered sinks, in
// ascending address order. It exists from the first registration until the last
// sink is unregistered.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_COMPOSITE_TRACE_LOGIC_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_COMPOSITE_TRACE_LOGIC_H

#include "diagnostics/trace_logic.h"

namespace Common {

// Creates the composite if needed and adds sink (not owned; no effect if present).
void RegisterTraceLogic(TraceLogic* sink);
// Removes sink; destroys the composite when no sink is left.
void UnregisterTraceLogic(TraceLogic* sink);
// The composite, or null when no sink is registered.
TraceLogic* ModuleTraceLogic();

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_COMPOSITE_TRACE_LOGIC_H
