// Fault scripting and request counts for tests.
#include "control_api.h"

#include <vector>

#include "fault_rule.h"
#include "http_reply.h"

namespace LocalServer {
namespace {

const std::string kFaults = "/_faults";
const std::string kStats = "/_stats";
const std::string kCapacity = "/_capacity";

// Reads {"rate": R, "queue": Q} over `capacity`; an error text, or empty.
std::string ReadCapacity(const Json::Value& body, int most_queue, Capacity& capacity) {
  if (!body.isObject()) return "the body is not a JSON object";
  for (const std::string& name : body.getMemberNames()) {
    if (name != "rate" && name != "queue") return "unknown member \"" + name + "\"";
  }
  if (body.isMember("rate")) {
    const Json::Value& rate = body["rate"];
    if (!rate.isNumeric() || rate.asDouble() < 0 || rate.asDouble() > 1e6) {
      return "rate must be a number from 0 (no limit) to 1000000";
    }
    capacity.rate = rate.asDouble();
  }
  if (body.isMember("queue")) {
    const Json::Value& queue = body["queue"];
    if (!queue.isIntegral() || queue.asInt64() < 0 || queue.asInt64() > most_queue) {
      return "queue must be a whole number from 0 to " + std::to_string(most_queue) +
             " (the request threads less 16; see --threads)";
    }
    capacity.queue = queue.asInt();
  }
  return "";
}

}  // namespace

bool ControlApi::IsControlPath(const std::string& raw_path) {
  return raw_path == kFaults || raw_path == kStats || raw_path == kCapacity;
}

void ControlApi::SetCapacity(const httplib::Request& request, httplib::Response& response) const {
  const auto body = ParseJsonBody(request.body);
  if (!body) return ReplyError(response, 400, "invalid_request", "the body is not JSON");
  Capacity capacity = capacity_.Get();
  const std::string error = ReadCapacity(*body, most_queue_, capacity);
  if (!error.empty()) return ReplyError(response, 400, "invalid_request", error);
  capacity_.Set(capacity);
  ReplyJson(response, 200, capacity_.Describe());
}

Json::Value ControlApi::Stats() const {
  Json::Value stats = stats_.Describe();
  stats["load"] = LoadMetrics::Describe(load_.Totals());
  stats["capacity"] = capacity_.Describe();
  return stats;
}

void ControlApi::AddFaults(const httplib::Request& request, httplib::Response& response) const {
  const auto body = ParseJsonBody(request.body);
  if (!body) return ReplyError(response, 400, "invalid_request", "the body is not JSON");
  // A single rule is wrapped in an array so that one loop handles both forms. An empty array is
  // accepted and answered with 201 and "added": 0.
  Json::Value list = body->isArray() ? *body : Json::Value(Json::arrayValue);
  if (!body->isArray()) list.append(*body);
  // All or nothing: a script with one bad rule adds none.
  std::vector<FaultRule> rules;
  for (const Json::Value& item : list) {
    std::string error;
    auto rule = ParseFaultRule(item, error);
    if (!rule) return ReplyError(response, 400, "invalid_request", error);
    rules.push_back(std::move(*rule));
  }
  for (FaultRule& rule : rules) faults_.Add(std::move(rule));
  Json::Value answer(Json::objectValue);
  // The loop above moved the rules out but left the vector's length unchanged, so size() still
  // gives the number added.
  answer["added"] = static_cast<Json::UInt>(rules.size());
  ReplyJson(response, 201, answer);
}

void ControlApi::Handle(const httplib::Request& request, const std::string& raw_path,
                        httplib::Response& response) const {
  const std::string& method = request.method;
  if (raw_path == kFaults && method == "POST") return AddFaults(request, response);
  if (raw_path == kFaults && method == "GET") {
    Json::Value answer(Json::objectValue);
    answer["faults"] = faults_.Describe();
    return ReplyJson(response, 200, answer);
  }
  if (raw_path == kStats && method == "GET") return ReplyJson(response, 200, Stats());
  if (raw_path == kCapacity && method == "GET") {
    return ReplyJson(response, 200, capacity_.Describe());
  }
  if (raw_path == kCapacity && method == "POST") return SetCapacity(request, response);
  if (method == "DELETE" && raw_path != kCapacity) {
    if (raw_path == kFaults) faults_.Clear();
    if (raw_path == kStats) {
      stats_.Clear();
      load_.ClearTotals();
    }
    response.status = 204;
    return;
  }
  ReplyError(response, 405, "method_not_allowed");
}

}  // namespace LocalServer
