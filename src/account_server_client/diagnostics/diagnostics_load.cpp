// What the library sets up for diagnostics when it is loaded: the bind registered
// in the module-wide composite, and the assertion event hook pointing at
// TraceEvent. Both live in this one file so that whatever uses the hook also gets
// the bind.
#include "diagnostics/logging_bind.h"
#include "diagnostics/trace_event.h"

namespace Common {

// Constant-initialized, so assertions during other files' start-up reach it too.
AssertionEventHook g_AssertionEventHook = &TraceEvent;

}  // namespace Common

namespace Logging {
namespace {

// Registered by its constructor at load, unregistered by its destructor at unload.
Bind g_Bind;

}  // namespace

Bind& ModuleBind() { return g_Bind; }

}  // namespace Logging
