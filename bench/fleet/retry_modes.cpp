// The retry rules of today's library: its built-in rule with the fixed pause, and a host
// filter that also retries 503. The built-in rule is written out as a filter (an empty
// filter cannot be counted), deciding exactly as the library does without one.
#include "retry_modes.h"

#include <stdexcept>

#include "account_server/error_codes.h"

namespace Bench {
namespace {

namespace Codes = AccountServer::ErrorCodes;

// libhttp's codes, met as the cause of kServerUnavailable (docs/http-library.md).
constexpr uint32_t kHttpTimedOut = 0x0310000A;
constexpr uint32_t kHttpConnectFailed = 0x0310000B;

// The library's rule without a filter: unreachable (a transport failure) or 502. A filter
// gets a status error for a failure that came with a response, so 502 is named.
bool BuiltInRule(const Common::Error& failure) {
  return failure.FindCode(Codes::kServerUnavailable).IsFailure() ||
         failure.FindCode(Codes::kStatusBadGateway).IsFailure();
}

class FixedMode : public RetryMode {
 public:
  bool ShouldRetry(const Common::Error& failure) override { return BuiltInRule(failure); }
};

// What a host writes when it wants "server busy" retried too (examples/host/main.cpp).
class Fixed503Mode : public RetryMode {
 public:
  bool ShouldRetry(const Common::Error& failure) override {
    return BuiltInRule(failure) || failure.FindCode(Codes::kStatusServiceUnavailable).IsFailure();
  }
};

struct ModeEntry {
  const char* name;
  const char* description;
  std::function<std::unique_ptr<RetryMode>()> make;
};

const ModeEntry kModes[] = {
    {"fixed", "the library's built-in rule: unreachable or 502, fixed pause",
     [] { return std::make_unique<FixedMode>(); }},
    {"fixed-503", "the built-in rule and 503, fixed pause",
     [] { return std::make_unique<Fixed503Mode>(); }},
};

const ModeEntry* Find(const std::string& name) {
  for (const ModeEntry& entry : kModes) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace

bool IsRetryMode(const std::string& name) { return Find(name) != nullptr; }

std::string RetryModeUsage() {
  std::string usage;
  for (const ModeEntry& entry : kModes) {
    usage +=
        std::string("                            ") + entry.name + ": " + entry.description + "\n";
  }
  return usage;
}

std::unique_ptr<RetryMode> MakeRetryMode(const std::string& name) {
  const ModeEntry* entry = Find(name);
  if (entry == nullptr) throw std::invalid_argument("unknown retry mode " + name);
  return entry->make();
}

Common::Retry MakeCallPolicy(RetryMode& mode, const RetrySettings& settings, CallRetries& call) {
  Common::Retry policy;
  policy.enabled = true;
  policy.attempts = settings.attempts;
  policy.delaySeconds = static_cast<uint32_t>(settings.pause);
  const int attempts = settings.attempts;
  policy.shouldRetry = [&mode, &call, attempts](const Common::Error& failure) {
    call.last = Classify(failure);
    ++call.failures;
    const bool again = mode.ShouldRetry(failure);
    if (again && call.failures < attempts) {
      ++call.retries;
      if (call.retried) call.retried();
    }
    return again;
  };
  return policy;
}

FailureKind Classify(const Common::Error& failure) {
  if (failure.FindCode(Codes::kStatusServiceUnavailable).IsFailure()) return FailureKind::kBusy;
  if (failure.FindCode(kHttpTimedOut).IsFailure()) return FailureKind::kTimeout;
  if (failure.FindCode(kHttpConnectFailed).IsFailure()) return FailureKind::kConnect;
  return FailureKind::kOther;
}

}  // namespace Bench
