// Common::TraceLogic: a sink for trace events. The order of the virtual
// operations is fixed (destructor, then the three event forms each without and
// with a context, then WantsAllLevels); the forms without a context forward to
// the ones with context 0.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_LOGIC_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_LOGIC_H

#include <cstdint>

#include "account_server/error.h"
#include "account_server/non_copyable.h"

namespace Common {

// Category and code are 16-bit values passed widened (the halves of an error code).
class TraceLogic : private NonCopyable {
 public:
  ~TraceLogic() override = default;

  virtual void Trace(int32_t level, uint32_t category, uint32_t code, const char16_t* text) {
    Trace(0, level, category, code, text);
  }
  // A text event; text is zero-terminated UTF-16 or null.
  virtual void Trace(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                     const char16_t* text) = 0;
  virtual void TraceData(int32_t level, uint32_t category, uint32_t code, uint32_t value1,
                         uint32_t value2, uint32_t value3) {
    TraceData(0, level, category, code, value1, value2, value3);
  }
  // An event with three values passed through unchanged.
  virtual void TraceData(uint32_t context, int32_t level, uint32_t category, uint32_t code,
                         uint32_t value1, uint32_t value2, uint32_t value3) = 0;
  virtual void TraceError(int32_t level, const Error& error) { TraceError(0, level, error); }
  // An event that carries an error value.
  virtual void TraceError(uint32_t context, int32_t level, const Error& error) = 0;
  // True when the sink also wants events of levels 0 and 1.
  virtual bool WantsAllLevels() = 0;

 protected:
  TraceLogic() = default;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_TRACE_LOGIC_H
