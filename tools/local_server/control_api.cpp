// Fault scripting and request counts for tests.
#include "control_api.h"

#include <vector>

#include "fault_rule.h"
#include "http_reply.h"

namespace LocalServer {
namespace {

// Serves the test-control endpoints, which add, list and clear fault rules and read or reset
// request counts. Handle expects a path that IsControlPath has accepted, since its DELETE branch
// answers 204 whatever the path. The class holds only references to the fault script and the
// counters, so both must outlive it.
const std::string kFaults = "/_faults";
const std::string kStats = "/_stats";

}  // namespace

bool ControlApi::IsControlPath(const std::string& raw_path) {
  return raw_path == kFaults || raw_path == kStats;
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
  if (raw_path == kStats && method == "GET") return ReplyJson(response, 200, stats_.Describe());
  if (method == "DELETE") {
    if (raw_path == kFaults) faults_.Clear();
    if (raw_path == kStats) stats_.Clear();
    response.status = 204;
    return;
  }
  // Reached by the remaining methods, such as POST on the counts; HEAD is not treated as GET here.
  ReplyError(response, 405, "method_not_allowed");
}

}  // namespace LocalServer
