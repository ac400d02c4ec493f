// CompositeTraceLogic and the module-wide pointer to it. Registration runs during
// load and unload only, so nothing here takes a lock.
#include "diagnostics/composite_trace_logic.h"

#include <set>

namespace Common {
namespace {

class CompositeTraceLogic : public TraceLogic {
 public:
  // Only the forms with a context fan out; the composite is always called with one.
  void Trace(int32_t, uint32_t, uint32_t, const char16_t*) override {}
  void Trace(uint32_t context, int32_t level, uint32_t category, uint32_t code,
             const char16_t* text) override {
    for (TraceLogic* sink : sinks_) {
      if (Wants(sink, level)) sink->Trace(context, level, category, code, text);
    }
  }
  void TraceData(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void TraceData(uint32_t context, int32_t level, uint32_t category, uint32_t code, uint32_t value1,
                 uint32_t value2, uint32_t value3) override {
    for (TraceLogic* sink : sinks_) {
      if (Wants(sink, level))
        sink->TraceData(context, level, category, code, value1, value2, value3);
    }
  }
  void TraceError(int32_t, const Error&) override {}
  void TraceError(uint32_t context, int32_t level, const Error& error) override {
    for (TraceLogic* sink : sinks_) {
      if (Wants(sink, level)) sink->TraceError(context, level, error);
    }
  }
  bool WantsAllLevels() override { return false; }

  void Add(TraceLogic* sink) { sinks_.insert(sink); }
  void Remove(TraceLogic* sink) { sinks_.erase(sink); }
  bool Empty() const { return sinks_.empty(); }

 private:
  static bool Wants(TraceLogic* sink, int32_t level) { return sink->WantsAllLevels() || level > 1; }

  std::set<TraceLogic*> sinks_;
};

// A plain pointer, not a smart one: it has no destructor of its own, so clean-up
// code that runs after the bind's unregistration still reads a valid null.
CompositeTraceLogic* g_Composite = nullptr;

}  // namespace

void RegisterTraceLogic(TraceLogic* sink) {
  if (g_Composite == nullptr) g_Composite = new CompositeTraceLogic();
  g_Composite->Add(sink);
}

void UnregisterTraceLogic(TraceLogic* sink) {
  if (g_Composite == nullptr) return;
  g_Composite->Remove(sink);
  if (g_Composite->Empty()) {
    delete g_Composite;
    g_Composite = nullptr;
  }
}

TraceLogic* ModuleTraceLogic() { return g_Composite; }

}  // namespace Common
