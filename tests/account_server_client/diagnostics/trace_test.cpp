// Trace events from the library to liblogging: the composite's fan-out and level
// rule, the bind's forwarding, TraceEvent's byte widening, unregistration, and
// LogMessage's tagged lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics/composite_trace_logic.h"
#include "diagnostics/log_message.h"
#include "diagnostics/logging_bind.h"
#include "diagnostics/trace_event.h"
#include "support/log_capture.h"

namespace {

using TestSupport::CapturedEvent;
using TestSupport::LogCapture;

// A sink that records the level of each text event and the order of calls.
class RecordingSink : public Common::TraceLogic {
 public:
  // order may be null when a test does not care about the order of calls. Several sinks can share
  // one vector, which has to outlive them.
  RecordingSink(bool wantsAll, std::vector<const RecordingSink*>* order)
      : wantsAll_(wantsAll), order_(order) {}
  using Common::TraceLogic::Trace;
  using Common::TraceLogic::TraceData;
  using Common::TraceLogic::TraceError;
  void Trace(uint32_t, int32_t level, uint32_t, uint32_t, const char16_t*) override {
    levels.push_back(level);
    if (order_ != nullptr) order_->push_back(this);
  }
  // Data and error events add to levels but not to order, so order lists text events only.
  void TraceData(uint32_t, int32_t level, uint32_t, uint32_t, uint32_t, uint32_t,
                 uint32_t) override {
    levels.push_back(level);
  }
  void TraceError(uint32_t, int32_t level, const Common::Error&) override {
    levels.push_back(level);
  }
  // The composite uses this answer to decide whether levels 0 and 1 are passed to the sink.
  bool WantsAllLevels() override { return wantsAll_; }

  std::vector<int32_t> levels;

 private:
  bool wantsAll_;
  std::vector<const RecordingSink*>* order_;
};

// Registers a sink for the lifetime of the object.
class Registered {
 public:
  // Holds the sink without owning it. The sink has to be declared before this object, so that it
  // is destroyed after being unregistered.
  explicit Registered(Common::TraceLogic* sink) : sink_(sink) { Common::RegisterTraceLogic(sink); }
  ~Registered() { Common::UnregisterTraceLogic(sink_); }
  // A copy would unregister the same sink a second time.
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

 private:
  Common::TraceLogic* sink_;
};

TEST(TraceEvent, ReachesTheTracerOnceWithBytesWidened) {
  ASSERT_TRUE(Logging::ModuleBind().IsRegistered()) << "the bind is registered at load";
  LogCapture capture;
  // The bytes C3 A9 are one character in UTF-8 but have to arrive as two units. FF has to become
  // 00FF; a sign-extended char would give FFFF.
  Common::TraceEvent(5, 0, 27, "Assertion \xC3\xA9\xFF");
  const std::vector<CapturedEvent> events = capture.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Logging_TraceKindText);
  EXPECT_EQ(events[0].context, 0u);
  EXPECT_EQ(events[0].level, 5);
  EXPECT_EQ(events[0].category, 0u);
  EXPECT_EQ(events[0].code, 27u);
  EXPECT_EQ(events[0].text, u"Assertion \u00C3\u00A9\u00FF") << "one unit per byte, no decoding";
}

TEST(TraceEvent, NullTextStaysNull) {
  LogCapture capture;
  Common::TraceEvent(5, 1, 2, nullptr);
  const std::vector<CapturedEvent> events = capture.Events();
  ASSERT_EQ(events.size(), 1u);
  // A null text is reported as missing, which differs from an empty text.
  EXPECT_FALSE(events[0].hasText);
}

TEST(TraceEvent, AssertionHookPointsAtIt) {
  EXPECT_EQ(Common::g_AssertionEventHook, &Common::TraceEvent);
}

// Level 2 is the lowest that reaches every sink. A sink that does not want all levels misses 0 and
// 1.
TEST(CompositeTraceLogic, LowLevelsReachOnlySinksThatWantThem) {
  RecordingSink picky(false, nullptr);
  RecordingSink greedy(true, nullptr);
  Registered first(&picky);
  Registered second(&greedy);
  LogCapture capture;
  for (int32_t level : {0, 1, 2, 5}) Common::TraceEvent(level, 0, 0, "x");
  EXPECT_EQ(picky.levels, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(greedy.levels, (std::vector<int32_t>{0, 1, 2, 5}));
  EXPECT_EQ(capture.Events().size(), 4u) << "the bind wants every level";
}

TEST(CompositeTraceLogic, FansOutInAddressOrderWithoutDuplicates) {
  std::vector<const RecordingSink*> order;
  // Elements of one array have a defined address order, which two separate locals would not have.
  RecordingSink sinks[2] = {RecordingSink(true, &order), RecordingSink(true, &order)};
  // The higher address is registered first, so calls in registration order would give the reverse
  // of the expected result.
  Registered high(&sinks[1]);
  Registered low(&sinks[0]);
  LogCapture capture;
  Common::RegisterTraceLogic(&sinks[0]);  // already there: no second call
  Common::TraceEvent(3, 0, 0, "x");
  EXPECT_EQ(order, (std::vector<const RecordingSink*>{&sinks[0], &sinks[1]}));
}

TEST(CompositeTraceLogic, DataAndErrorEventsReachTheTracer) {
  LogCapture capture;
  Common::TraceLogic* composite = Common::ModuleTraceLogic();
  ASSERT_NE(composite, nullptr);
  // The event carries the address of this object, not a copy, so it has to stay alive until the
  // comparison at the end.
  const Common::Error error;
  // Category and code lose their upper bits: 0x12345 becomes 0x2345 and 0x6789A becomes 0x789A.
  // The context 7 passes through as it is.
  composite->TraceData(7, 3, 0x12345, 0x6789A, 1, 2, 3);
  composite->TraceError(8, 4, error);
  composite->Trace(2, 0, 0, u"dropped");   // the composite's forms without context
  composite->TraceData(2, 0, 0, 1, 2, 3);  // do nothing
  composite->TraceError(2, error);
  const std::vector<CapturedEvent> events = capture.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Logging_TraceKindData);
  EXPECT_EQ(events[0].context, 7u);
  EXPECT_EQ(events[0].level, 3);
  EXPECT_EQ(events[0].category, 0x2345u) << "category and code are 16-bit";
  EXPECT_EQ(events[0].code, 0x789Au);
  EXPECT_EQ(events[0].values[0], 1u);
  EXPECT_EQ(events[0].values[2], 3u);
  EXPECT_EQ(events[1].kind, Logging_TraceKindError);
  EXPECT_EQ(events[1].context, 8u);
  EXPECT_EQ(events[1].error, &error);
}

TEST(LoggingBind, FormsWithoutContextForwardWithContextZero) {
  LogCapture capture;
  // Calls the bind directly, past the composite. The composite drops the forms without context,
  // while the bind forwards them.
  Logging::Bind& bind = Logging::ModuleBind();
  bind.Trace(2, 1, 1, u"text");
  bind.TraceData(2, 1, 1, 4, 5, 6);
  // The Error is a temporary that dies with this statement, so the captured event's error pointer
  // must not be followed later.
  bind.TraceError(2, Common::Error());
  const std::vector<CapturedEvent> events = capture.Events();
  ASSERT_EQ(events.size(), 3u);
  for (const CapturedEvent& event : events) EXPECT_EQ(event.context, 0u);
  EXPECT_EQ(events[0].text, u"text");
}

TEST(LoggingBind, EventsAfterUnregistrationAreDropped) {
  Logging::Bind& bind = Logging::ModuleBind();
  LogCapture capture;
  // The capture stays in place while the bind is away, so it would see the first event if anything
  // still forwarded it.
  bind.Unregister();
  EXPECT_EQ(Common::ModuleTraceLogic(), nullptr) << "the last sink took the composite with it";
  Common::TraceEvent(5, 0, 27, "dropped");
  bind.Unregister();  // a second time does nothing
  // Needed for the rest of the process as well: the bind is shared, and other tests here expect it
  // to be registered.
  bind.Register();
  Common::TraceEvent(5, 0, 27, "kept");
  const std::vector<CapturedEvent> events = capture.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, u"kept");
}

// The caller gives the tag, the level and a printf-style format with its arguments. The module
// name is not passed; LogMessage adds it.
TEST(LogMessage, WritesATaggedLineForTheModule) {
  LogCapture capture;
  static const char kFile[] = "enterprise/common/account_server/rest_api_impl";
  static const char kFunction[] = "SendWithRetries";
  LogMessage(Logging_BuildLineTag(kFile, kFunction, 186), 2, "Retry #'%s' in %d seconds", "1", 5);
  Common::LogMessage(Logging_BuildLineTag(kFile, kFunction, 178), 4, "%s", "final");
  const std::vector<TestSupport::CapturedLine> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].module, "account_server_client");
  EXPECT_EQ(lines[0].level, 2);
  EXPECT_EQ(lines[0].file, kFile);
  EXPECT_EQ(lines[0].function, kFunction);
  EXPECT_EQ(lines[0].line, 186);
  EXPECT_EQ(lines[0].text, "Retry #'1' in 5 seconds");
  EXPECT_EQ(lines[1].level, 4);
  EXPECT_EQ(lines[1].line, 178);
  EXPECT_EQ(lines[1].text, "final");
}

}  // namespace
