// Trace events from narrow texts, and the hook through which the assertion
// handler sends its events.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_EVENT_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_EVENT_H

#include <cstdint>

namespace Common {

// Sends a text event with context 0 to the module-wide composite, or drops it
// when there is none. Each byte of text becomes one UTF-16 unit (no UTF-8
// decoding); a null text stays null.
void TraceEvent(int32_t level, uint32_t category, uint32_t code, const char* text);

using AssertionEventHook = void (*)(int32_t level, uint32_t category, uint32_t code,
                                    const char* text);
// Points at TraceEvent from load on; the assertion handler calls it for its events.
extern AssertionEventHook g_AssertionEventHook;

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_EVENT_H
