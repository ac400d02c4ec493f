// Scripted faults and request counts over HTTP.
#include <future>
#include <string>
#include <vector>

#include "server_fixture.h"

namespace LocalServerTest {
namespace {

using FaultScriptTest = LocalServerTest;

// Each test posts rules to /_faults, sends ordinary requests and compares what comes back with the
// real answer, which must return once a rule is used up or cleared. The tests share one server
// process, so the fixture's SetUp deletes faults and statistics before each of them; the exact
// request counts and empty rule lists checked here depend on that. AddFault and GetTenant build a
// new client for every call, so a connection closed by one fault is not reused by the next
// request.
const std::string kTenant = std::string(kApi) + "/tenants/t1";

// ASSERT_* returns from the enclosing function, which must therefore be void. A refused rule marks
// the test as failed, but the test that called this still runs on.
void AddFault(const std::string& json) {
  const auto result = FaultScriptTest::Client().Post("/_faults", json, "application/json");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 201) << result->body;
}

httplib::Result GetTenant() {
  return FaultScriptTest::Client().Get(kTenant.c_str(), Bearer(kSeedToken));
}

TEST_F(FaultScriptTest, StatusFaultHitsCountRequestsThenTheRealAnswerReturns) {
  // The prefix ends in "/tenants/", so it covers kTenant. With count 2 the two requests in the
  // loop use the rule up, and the third gets the stored tenant.
  AddFault(R"({"path_prefix": "/api/account_server/v2/tenants/", "method": "GET", "count": 2,
               "action": "status", "status": 503, "body": "{\"error\":\"busy\"}"})");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto result = GetTenant();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 503);
    EXPECT_EQ(JsonOf(result->body)["error"].asString(), "busy");
    EXPECT_EQ(result->get_header_value("X-Fault-Injected"), "status");
  }
  const auto normal = GetTenant();
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->status, 200);
  EXPECT_EQ(JsonOf(normal->body)["name"].asString(), "Tenant One");

  const auto stats = Client().Get("/_stats");
  ASSERT_TRUE(stats);
  const Json::Value counts = JsonOf(stats->body);
  // 2 faulted requests + 1 normal one = 3, so a request answered by a fault is counted too. The
  // calls to /_faults and /_stats leave the total at 3.
  EXPECT_EQ(counts["paths"][kTenant].asInt(), 3);
  EXPECT_EQ(counts["requests"]["GET " + kTenant].asInt(), 3);
  EXPECT_EQ(counts["total"].asInt(), 3) << "control requests are not counted";
}

TEST_F(FaultScriptTest, RulesMatchByMethodAndRawPathPrefix) {
  AddFault(R"({"path_prefix": "/api/account_server/v2/clients", "method": "POST", "count": 0,
               "action": "status", "status": 500})");
  // This path starts with the rule's prefix, but the method is GET, so the POST rule must leave it
  // alone.
  const auto other_method =
      Client().Get((std::string(kApi) + "/clients/agent-1").c_str(), Bearer(kSeedToken));
  ASSERT_TRUE(other_method);
  EXPECT_EQ(other_method->status, 200);
  for (int attempt = 0; attempt < 3; ++attempt) {  // count 0: until cleared
    // The request carries no bearer token, so the real endpoint would answer 401. The 500 shows
    // that the fault comes first, and the 401 after clearing shows that the endpoint is reached
    // again.
    const auto hit = Client().Post((std::string(kApi) + "/clients").c_str(), "{}", "text/plain");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->status, 500);
  }
  ASSERT_TRUE(Client().Delete("/_faults"));
  const auto cleared = Client().Post((std::string(kApi) + "/clients").c_str(), "{}", "text/plain");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->status, 401);
}

TEST_F(FaultScriptTest, MalformedAnswerIsASuccessThatIsNotJson) {
  AddFault(R"({"action": "malformed"})");
  const auto result = GetTenant();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_FALSE(result->body.empty());
  // JsonOf gives null when parsing fails. The non-empty check before it rules out a body that
  // fails to parse merely because it is blank.
  EXPECT_TRUE(JsonOf(result->body).isNull()) << result->body;
}

TEST_F(FaultScriptTest, DropAndTruncateCloseTheConnection) {
  for (const char* action : {"drop", "truncate"}) {
    SCOPED_TRACE(action);
    // The rule has no count, and the second request below gets through, so by default a rule
    // serves one request. A rule left over from "drop" would also spoil the "truncate" round.
    AddFault(std::string(R"({"action": ")") + action + "\"}");
    const auto failed = GetTenant();
    // The streamed part is evaluated only when the check fails, that is when there is an answer,
    // so the status is not read from an empty result.
    EXPECT_FALSE(failed) << "an answer arrived: " << failed->status;
    const auto next = GetTenant();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
  }
}

TEST_F(FaultScriptTest, ClearingEndsAScriptedDelay) {
  AddFault(R"({"action": "delay", "delay_ms": 600000})");
  // std::launch::async is needed: a deferred task would send nothing before get(), and the wait
  // for the request count below would never end.
  auto delayed = std::async(std::launch::async, [] { return GetTenant(); });
  // Wait until the delayed request has reached the server, then clear the script.
  while (JsonOf(Client().Get("/_stats")->body)["total"].asInt() == 0) std::this_thread::yield();
  // Deleting the rule must also wake the request that is already waiting on it; its delay of
  // 600000 ms is ten minutes.
  ASSERT_TRUE(Client().Delete("/_faults"));
  const auto result = delayed.get();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << "a delay gives the real answer";
  EXPECT_EQ(JsonOf(result->body)["name"].asString(), "Tenant One");
}

TEST_F(FaultScriptTest, RejectsBadRulesAndAddsNoneOfAScript) {
  const std::vector<std::string> bad = {
      R"({"path_prefix": "/"})",  // no action
      R"({"action": "explode"})",
      R"({"action": "status", "status": 42})",
      R"({"action": "status", "count": -1})",
      R"({"action": "delay", "delay_ms": "soon"})",
      R"([{"action": "drop"}, {"action": "status", "method": 5}])",
      "not json",
  };
  for (const std::string& rule : bad) {
    SCOPED_TRACE(rule);
    const auto result = Client().Post("/_faults", rule, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
  }
  // One look after the loop covers all cases, since a rule accepted from any of them would still
  // be listed. The array case matters most: its first rule is valid, yet must not be kept when the
  // second is refused.
  const auto listed = Client().Get("/_faults");
  ASSERT_TRUE(listed);
  EXPECT_EQ(JsonOf(listed->body)["faults"].size(), 0u) << listed->body;
}

// A misspelt member must not leave its default in place without a word.
TEST_F(FaultScriptTest, UnknownMembersAreRefusedByName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"action": "status", "statuss": 500})", "statuss"},
      {R"({"action": "delay", "delay": 100})", "delay"},
      {R"({"action": "status", "remaining": 2})", "remaining"},
      {R"([{"action": "drop"}, {"action": "drop", "Path_prefix": "/"}])", "Path_prefix"},
  };
  for (const auto& [rule, member] : cases) {
    SCOPED_TRACE(rule);
    const auto result = Client().Post("/_faults", rule, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    // rfind with position 0 can match only at the start, so 0 means that the description begins
    // with the quoted name, as in: unknown member "statuss". The text after it is left open.
    EXPECT_EQ(JsonOf(result->body)["error_description"].asString().rfind(
                  "unknown member \"" + member + "\"", 0),
              0u)
        << result->body;
  }
  const auto listed = Client().Get("/_faults");
  ASSERT_TRUE(listed);
  EXPECT_EQ(JsonOf(listed->body)["faults"].size(), 0u) << listed->body;
}

}  // namespace
}  // namespace LocalServerTest
