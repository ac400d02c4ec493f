// Routes assertion events to a list; the handler is set to events only before its
// first use, so that nothing is printed and no backtrace is taken.
#include "assertion_capture.h"

#include <cstdlib>
#include <mutex>

#include "diagnostics/trace_event.h"

namespace PosixTest {
namespace {

std::mutex g_Mutex;
std::vector<std::string> g_Texts;

void Collect(int32_t, uint32_t, uint32_t, const char* text) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Texts.emplace_back(text != nullptr ? text : "");
}

Common::AssertionEventHook g_Previous = nullptr;

}  // namespace

AssertionCapture::AssertionCapture() {
  setenv("VELMORA_SAFE_ASSERT", "event", 0);
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Texts.clear();
  g_Previous = Common::g_AssertionEventHook;
  Common::g_AssertionEventHook = Collect;
}

AssertionCapture::~AssertionCapture() { Common::g_AssertionEventHook = g_Previous; }

std::vector<std::string> AssertionCapture::Texts() const {
  std::lock_guard<std::mutex> lock(g_Mutex);
  return g_Texts;
}

}  // namespace PosixTest
