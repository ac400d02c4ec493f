// The list of scripted faults that the server applies, in order, to incoming requests.
// Safe to use from every request thread at once.
#ifndef LOCAL_SERVER_FAULT_SCRIPT_H
#define LOCAL_SERVER_FAULT_SCRIPT_H

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "fault_rule.h"

namespace LocalServer {

// A rule as taken for one request, with the script's clear count at that moment, so that a
// clear that comes before the delay begins still ends it.
struct TakenFault {
  FaultRule rule;
  std::uint64_t clear_count = 0;
};

class FaultScript {
 public:
  void Add(FaultRule rule);
  // Removes every rule and wakes every request waiting in a scripted delay.
  void Clear();
  // The first rule that matches the request, counted as used once; empty when none does.
  std::optional<TakenFault> Take(const std::string& method, const std::string& raw_path);
  Json::Value Describe() const;

  // Waits the fault's delay, ending early when the script has been cleared since the fault
  // was taken or the server stops.
  void Wait(const TakenFault& fault);
  // Ends every wait, now and later.
  void Shutdown();

 private:
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  std::list<FaultRule> rules_;
  std::uint64_t clear_count_ = 0;
  bool shut_down_ = false;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_FAULT_SCRIPT_H
