// The fleet agent's retry rules, one per --retry name. A rule decides, for the failure of
// one attempt, whether the call tries again; the agent counts what it said. A new rule is a
// class here and a line in the table of retry_modes.cpp.
#ifndef BENCH_FLEET_RETRY_MODES_H
#define BENCH_FLEET_RETRY_MODES_H

#include <functional>
#include <memory>
#include <string>

#include "account_server/retry.h"

namespace Bench {

class RetryMode {
 public:
  virtual ~RetryMode() = default;
  // Asked after every failed attempt, on the calling thread; one object serves every call
  // of the process, so a rule with state (a budget) keeps it here, thread-safe.
  virtual bool ShouldRetry(const Common::Error& failure) = 0;
  // A call succeeded (a budget may earn back).
  virtual void Succeeded() {}
};

enum class FailureKind { kTimeout, kConnect, kBusy, kOther };

// What the filter of one call saw: filled as its attempts fail.
struct CallRetries {
  int failures = 0;
  int retries = 0;  // further attempts the rule asked for with attempts left
  FailureKind last = FailureKind::kOther;
  // Called as each of those retries is decided, so that it is counted in its own second.
  std::function<void()> retried;
};

struct RetrySettings {
  int attempts = 5;
  int pause = 1;  // whole seconds, the library's fixed pause
};

bool IsRetryMode(const std::string& name);
// The modes for --help, one line each.
std::string RetryModeUsage();
std::unique_ptr<RetryMode> MakeRetryMode(const std::string& name);

// The policy of one call: the settings' attempts and pause, the mode's decision, and the
// counts of `call` (which must outlive the call).
Common::Retry MakeCallPolicy(RetryMode& mode, const RetrySettings& settings, CallRetries& call);

// A failed attempt by its cause: time-out, no connection, 503, or anything else.
FailureKind Classify(const Common::Error& failure);

}  // namespace Bench

#endif  // BENCH_FLEET_RETRY_MODES_H
