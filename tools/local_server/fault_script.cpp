// Matching scripted faults against requests, and the delays that can be interrupted.
#include "fault_script.h"

namespace LocalServer {
namespace {

// Hands out scripted faults to requests and holds delayed ones back. Take gives a request the
// first matching rule in insertion order with the current clear count, and Wait later compares
// that count with the live one. One mutex guards the list, the count and the shutdown flag; Clear
// and Shutdown change state under it before waking the waiters.
bool Matches(const FaultRule& rule, const std::string& method, const std::string& raw_path) {
  return (rule.method.empty() || rule.method == method) &&
         raw_path.compare(0, rule.path_prefix.size(), rule.path_prefix) == 0;
}

}  // namespace

void FaultScript::Add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(std::move(rule));
}

void FaultScript::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.clear();
    ++clear_count_;
  }
  woken_.notify_all();
}

std::optional<TakenFault> FaultScript::Take(const std::string& method,
                                            const std::string& raw_path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
    if (!Matches(*rule, method, raw_path)) continue;
    TakenFault taken{*rule, clear_count_};
    // With 2 remaining, the first hit leaves 1 and the second erases the rule; a negative value is
    // never lowered. The copy is taken above because erasing destroys the rule.
    if (rule->remaining > 0 && --rule->remaining == 0) rules_.erase(rule);
    return taken;
  }
  return std::nullopt;
}

Json::Value FaultScript::Describe() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value faults(Json::arrayValue);
  for (const FaultRule& rule : rules_) faults.append(FaultRuleToJson(rule));
  return faults;
}

void FaultScript::Wait(const TakenFault& fault) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The mutex is released while sleeping, so other requests can still take faults.
  woken_.wait_for(lock, fault.rule.delay,
                  [&] { return shut_down_ || clear_count_ != fault.clear_count; });
}

void FaultScript::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shut_down_ = true;
  }
  woken_.notify_all();
}

}  // namespace LocalServer
