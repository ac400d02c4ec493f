// Logging::Bind: the trace sink that forwards events to liblogging's tracer. The
// library registers one in the module-wide composite at load and removes it at
// unload.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOGGING_BIND_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOGGING_BIND_H

#include "diagnostics/trace_logic.h"

namespace Logging {

// Holds no tracer: it asks liblogging for it on every event.
class Bind : public Common::TraceLogic {
 public:
  // Registers itself.
  Bind();
  // Unregisters itself (see Unregister).
  ~Bind() override;

  using Common::TraceLogic::Trace;
  using Common::TraceLogic::TraceData;
  using Common::TraceLogic::TraceError;
  void Trace(uint32_t context, int32_t level, uint32_t category, uint32_t code,
             const char16_t* text) override;
  void TraceData(uint32_t context, int32_t level, uint32_t category, uint32_t code, uint32_t value1,
                 uint32_t value2, uint32_t value3) override;
  void TraceError(uint32_t context, int32_t level, const Common::Error& error) override;
  // The bind passes every level on; liblogging decides what to keep.
  bool WantsAllLevels() override { return true; }

  // Adds the bind to the module-wide composite, creating it if needed.
  void Register();
  // Removes the bind; the composite goes away when it was the last sink. No effect
  // when the bind is not registered.
  void Unregister();
  bool IsRegistered() const { return registered_; }

 private:
  bool registered_ = false;
};

// The library's one bind, registered at load.
Bind& ModuleBind();

}  // namespace Logging

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOGGING_BIND_H
