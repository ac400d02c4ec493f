// The JSON form of a scripted fault, with defaults for every member but "action".
#include "fault_rule.h"

#include <array>
#include <utility>

namespace LocalServer {
namespace {

// Turns a JSON object into a fault rule and a rule back into JSON. Parsing first refuses anything
// but an object, then unknown members, then reads the members one after another into a rule that
// already holds its defaults. The first failure stops the chain, leaves its text in `error` and
// discards the half-filled rule. The table below serves both directions: text to action when
// parsing, action to text when describing.
constexpr std::array<std::pair<const char*, FaultAction>, 5> kActions{{
    {"status", FaultAction::kStatus},
    {"delay", FaultAction::kDelay},
    {"drop", FaultAction::kDrop},
    {"malformed", FaultAction::kMalformed},
    {"truncate", FaultAction::kTruncate},
}};

constexpr int kMostDelayMs = 10 * 60 * 1000;

// A member read below must also be listed here, or CheckMembers refuses it before its reader runs.
constexpr std::array<const char*, 7> kMembers{
    {"action", "method", "path_prefix", "count", "status", "body", "delay_ms"}};

// A misspelt member would otherwise leave its default in place without a word.
bool CheckMembers(const Json::Value& json, std::string& error) {
  for (const std::string& name : json.getMemberNames()) {
    bool known = false;
    for (const char* member : kMembers) known = known || name == member;
    if (!known) {
      error = "unknown member \"" + name +
              "\"; a rule has action, method, path_prefix, count, status, body, delay_ms";
      return false;
    }
  }
  return true;
}

bool ReadText(const Json::Value& json, const char* name, std::string& out, std::string& error) {
  const Json::Value& member = json[name];
  // A const lookup gives null for a missing member, so a missing one and an explicit null both
  // keep the caller's default.
  if (member.isNull()) return true;
  if (!member.isString()) {
    error = std::string("\"") + name + "\" must be a string";
    return false;
  }
  out = member.asString();
  return true;
}

bool ReadInt(const Json::Value& json, const char* name, int lowest, int highest, int& out,
             std::string& error) {
  const Json::Value& member = json[name];
  if (member.isNull()) return true;
  // isInt is tested first because asInt throws on a value that does not convert, such as an
  // object.
  if (!member.isInt() || member.asInt() < lowest || member.asInt() > highest) {
    error = std::string("\"") + name + "\" must be an integer from " + std::to_string(lowest) +
            " to " + std::to_string(highest);
    return false;
  }
  out = member.asInt();
  return true;
}

bool ReadAction(const Json::Value& json, FaultAction& out, std::string& error) {
  std::string name;
  // A missing action passes ReadText with `name` still empty, matches no table entry and ends in
  // the error below, which makes this member required.
  if (!ReadText(json, "action", name, error)) return false;
  for (const auto& [known, value] : kActions) {
    if (name == known) {
      out = value;
      return true;
    }
  }
  error = "\"action\" must be one of status, delay, drop, malformed, truncate";
  return false;
}

}  // namespace

const char* FaultActionName(FaultAction action) {
  for (const auto& [name, value] : kActions) {
    if (value == action) return name;
  }
  return "status";
}

std::optional<FaultRule> ParseFaultRule(const Json::Value& json, std::string& error) {
  if (!json.isObject()) {
    error = "a fault must be a JSON object";
    return std::nullopt;
  }
  FaultRule rule;
  int count = 1;
  int delay_ms = 0;
  const bool ok = CheckMembers(json, error) && ReadAction(json, rule.action, error) &&
                  ReadText(json, "method", rule.method, error) &&
                  ReadText(json, "path_prefix", rule.path_prefix, error) &&
                  ReadText(json, "body", rule.body, error) &&
                  ReadInt(json, "count", 0, 1000000, count, error) &&
                  ReadInt(json, "status", 100, 599, rule.status, error) &&
                  ReadInt(json, "delay_ms", 0, kMostDelayMs, delay_ms, error);
  if (!ok) return std::nullopt;
  // A count of 0 means no limit and is stored as -1; 3 is stored as 3, and a missing count as 1.
  rule.remaining = count == 0 ? -1 : count;
  rule.delay = std::chrono::milliseconds(delay_ms);
  return rule;
}

Json::Value FaultRuleToJson(const FaultRule& rule) {
  Json::Value json(Json::objectValue);
  json["action"] = FaultActionName(rule.action);
  json["method"] = rule.method;
  json["path_prefix"] = rule.path_prefix;
  // Holds the hits still left, not the original count; ParseFaultRule refuses this name, so the
  // output is not valid input for it.
  json["remaining"] = rule.remaining;
  json["status"] = rule.status;
  json["body"] = rule.body;
  json["delay_ms"] = static_cast<Json::Int64>(rule.delay.count());
  return json;
}

}  // namespace LocalServer
