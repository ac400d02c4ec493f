// One scripted fault: which requests it hits, how many times, and what the server does.
#ifndef LOCAL_SERVER_FAULT_RULE_H
#define LOCAL_SERVER_FAULT_RULE_H

#include <json/value.h>

#include <chrono>
#include <optional>
#include <string>

namespace LocalServer {

enum class FaultAction {
  kStatus,     // answer with `status` and `body` instead of the real answer
  kDelay,      // wait `delay`, then give the real answer
  kDrop,       // close the connection without answering
  kMalformed,  // answer 200 with a body that is not JSON
  kTruncate,   // send the headers and half of `body`, then close the connection
};

struct FaultRule {
  std::string method;       // empty: every method
  std::string path_prefix;  // compared with the raw request path; empty: every path
  int remaining = 1;        // requests still to hit; negative: until the script is cleared
  FaultAction action = FaultAction::kStatus;
  int status = 503;
  std::string body;
  std::chrono::milliseconds delay{0};  // waited before every action, not only kDelay
};

// Reads one rule from its JSON form; on a bad member returns empty and sets `error`.
std::optional<FaultRule> ParseFaultRule(const Json::Value& json, std::string& error);

const char* FaultActionName(FaultAction action);

Json::Value FaultRuleToJson(const FaultRule& rule);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_FAULT_RULE_H
