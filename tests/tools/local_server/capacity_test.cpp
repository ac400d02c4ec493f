// The capacity model: a queue that is full answers 503 at once, the service rate sets how
// long answers take, the capacity changes at run time, and what became of each request is
// counted (per second in --metrics-file, in total in /_stats).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "server_process.h"

namespace LocalServerTest {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const std::string kTenant = std::string(kApi) + "/tenants/t1";

struct Outcome {
  int status = 0;  // 0: no answer
  double seconds = 0;
  double ended = 0;  // seconds from the start of its batch to its answer
};

Outcome GetTenant(int port, std::chrono::milliseconds read_timeout = std::chrono::seconds(30),
                  Clock::time_point batch = Clock::now()) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(read_timeout);
  const auto started = Clock::now();
  const auto result = client.Get(kTenant.c_str(), Bearer(kSeedToken));
  const auto now = Clock::now();
  return {result ? result->status : 0, Seconds(now - started).count(),
          Seconds(now - batch).count()};
}

// `count` requests at once, each on its own connection.
std::vector<Outcome> GetTenantsAtOnce(int port, int count) {
  std::vector<std::future<Outcome>> calls;
  const Clock::time_point batch = Clock::now();
  for (int i = 0; i < count; ++i) {
    calls.push_back(std::async(std::launch::async, [port, batch] {
      return GetTenant(port, std::chrono::seconds(30), batch);
    }));
  }
  std::vector<Outcome> outcomes;
  for (auto& call : calls) outcomes.push_back(call.get());
  return outcomes;
}

Json::Value Control(int port, const std::string& method, const std::string& path,
                    const std::string& body = "") {
  httplib::Client client("127.0.0.1", port);
  const auto result = method == "POST" ? client.Post(path.c_str(), body, "application/json")
                                       : client.Get(path.c_str());
  if (!result) return Json::Value("no answer");
  Json::Value answer = JsonOf(result->body);
  answer["status"] = result->status;
  return answer;
}

std::unique_ptr<ServerProcess> StartServer(const std::string& capacity,
                                           const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {
      "--quiet", "--enable-faults", "--seed", ASC_LOCAL_SERVER_TEST_SEED, "--capacity", capacity};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return std::make_unique<ServerProcess>(arguments);
}

struct CapacityCase {
  const char* name;
  const char* capacity;  // --capacity
  const char* change;    // POST /_capacity before the requests; empty: none
  int requests;          // sent at once
  int answered;          // of them with 200; the others 503
  double least_seconds;  // the last answer comes at least this long after the batch began
  double most_seconds;   // and at most this long (a generous bound)
};

const CapacityCase kCases[] = {
    // One in service and two waiting: the other five are refused at once.
    {"QueueFull", "4:2", "", 8, 3, 0.7, 3},
    {"RateHonoured", "40:100", "", 30, 30, 0.7, 2.5},
    {"RaisedAtRunTime", "1:100", R"({"rate": 100})", 30, 30, 0, 2},
    {"DroppedAtRunTime", "1000:100", R"({"rate": 10})", 10, 10, 0.9, 3},
    {"QueueShrunkAtRunTime", "4:100", R"({"queue": 1})", 8, 2, 0.45, 3},
    {"LimitLiftedAtRunTime", "1:100", R"({"rate": 0})", 30, 30, 0, 1},
};

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, AnswersAtTheRateAndRefusesBeyondTheQueue) {
  const CapacityCase& c = GetParam();
  const auto server = StartServer(c.capacity);
  ASSERT_NE(server->Port(), 0) << server->FirstLine();
  if (*c.change) {
    ASSERT_EQ(Control(server->Port(), "POST", "/_capacity", c.change)["status"], 200);
  }

  int answered = 0;
  int refused = 0;
  double slowest = 0;
  // One request is served at a time, so however slowly the requests went out (valgrind),
  // the last answer cannot come before the answered ones' service times have passed.
  double last = 0;
  for (const Outcome& outcome : GetTenantsAtOnce(server->Port(), c.requests)) {
    if (outcome.status == 200) {
      ++answered;
      slowest = std::max(slowest, outcome.seconds);
      last = std::max(last, outcome.ended);
    } else {
      EXPECT_EQ(outcome.status, 503);
      ++refused;
      EXPECT_LT(outcome.seconds, 0.4) << "a full queue refuses at once";
    }
  }
  EXPECT_EQ(answered, c.answered);
  EXPECT_GE(last, c.least_seconds) << "answers came faster than the service rate";
  EXPECT_LE(slowest, c.most_seconds);

  const Json::Value load = Control(server->Port(), "GET", "/_stats")["load"];
  EXPECT_EQ(load["arrived"].asInt(), c.requests);
  EXPECT_EQ(load["answered"].asInt(), answered);
  EXPECT_EQ(load["status_503"].asInt(), refused);
  EXPECT_EQ(load["gone"].asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CapacityTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The metastable loop's ingredient: a caller that gave up still costs the server its
// service time, and its answer is counted as gone, not as goodput.
TEST(CapacityModelTest, ACallerThatLeftStillCostsItsServiceTimeAndCountsAsGone) {
  const auto server = StartServer("2:10");  // 0.5 s a request
  ASSERT_NE(server->Port(), 0) << server->FirstLine();
  auto first = std::async(std::launch::async, [&] { return GetTenant(server->Port()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Outcome left = GetTenant(server->Port(), std::chrono::milliseconds(200));
  EXPECT_EQ(left.status, 0) << "the caller should have given up";
  const Outcome after = GetTenant(server->Port());
  EXPECT_EQ(first.get().status, 200);
  EXPECT_EQ(after.status, 200);
  // Sent when the first had 0.1 s left: it waited for that and for the gone request's 0.5 s.
  EXPECT_GE(after.seconds, 0.45 + 0.5 - 0.3);

  const Json::Value load = Control(server->Port(), "GET", "/_stats")["load"];
  EXPECT_EQ(load["arrived"].asInt(), 3);
  EXPECT_EQ(load["answered"].asInt(), 2);
  EXPECT_EQ(load["gone"].asInt(), 1);
}

TEST(CapacityModelTest, RefusesBadChangesAndKeepsTheCapacity) {
  const auto server = StartServer("5:10", {"--threads", "40"});
  ASSERT_NE(server->Port(), 0) << server->FirstLine();
  for (const char* body : {R"({"rate": -1})", R"({"rate": "fast"})", R"({"queue": 1.5})",
                           R"({"queue": 25})",  // 40 threads hold a queue of 24 at most
                           R"({"queue": -1})", R"({"rates": 3})", "[]", "not json"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(Control(server->Port(), "POST", "/_capacity", body)["status"], 400);
  }
  const Json::Value now = Control(server->Port(), "GET", "/_capacity");
  EXPECT_EQ(now["rate"].asDouble(), 5);
  EXPECT_EQ(now["queue"].asInt(), 10);
  EXPECT_EQ(Control(server->Port(), "POST", "/_capacity", R"({"queue": 24})")["queue"], 24);
}

// The HTTP layer's own listen backlog of 5 would drop SYNs of such a burst, and each of them
// would wait a second for its retransmission.
TEST(CapacityModelTest, ABurstOfNewConnectionsIsAcceptedWithoutASecondsWait) {
  // Under valgrind (ASC_TEST_SLOW) the hundred clients alone take longer than the second
  // that a dropped SYN costs, so the bound cannot tell them apart there.
  if (std::getenv("ASC_TEST_SLOW") != nullptr) GTEST_SKIP() << "too slow to time here";
  ServerProcess server({"--quiet", "--seed", ASC_LOCAL_SERVER_TEST_SEED, "--threads", "128"});
  ASSERT_NE(server.Port(), 0) << server.FirstLine();
  for (const Outcome& outcome : GetTenantsAtOnce(server.Port(), 100)) {
    EXPECT_EQ(outcome.status, 200);
    EXPECT_LT(outcome.seconds, 0.9);
  }
}

std::vector<Json::Value> ReadLines(const std::string& path) {
  std::vector<Json::Value> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(JsonOf(line));
  return lines;
}

TEST(CapacityModelTest, TheMetricsFileHasALineForEverySecondWithWhatBecameOfItsRequests) {
  const std::string path =
      testing::TempDir() + "asc-local-server-metrics-" + std::to_string(::getpid()) + ".jsonl";
  {
    const auto server = StartServer("1000:50", {"--metrics-file", path});
    ASSERT_NE(server->Port(), 0) << server->FirstLine();
    ASSERT_EQ(Control(server->Port(), "POST", "/_faults",
                      R"({"action": "status", "status": 503, "count": 2})")["status"],
              201);
    GetTenantsAtOnce(server->Port(), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(server->StopWith(SIGTERM), 0);
  }
  const std::vector<Json::Value> lines = ReadLines(path);
  std::remove(path.c_str());
  ASSERT_GE(lines.size(), 2u);
  int arrived = 0, answered = 0, busy = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_EQ(lines[i]["time"].asInt64(), lines[i - 1]["time"].asInt64() + 1);
    }
    arrived += lines[i]["arrived"].asInt();
    answered += lines[i]["answered"].asInt();
    busy += lines[i]["status_503"].asInt();
    EXPECT_EQ(lines[i]["rate"].asDouble(), 1000);
    EXPECT_EQ(lines[i]["queue"].asInt(), 50);
  }
  EXPECT_EQ(arrived, 5);
  EXPECT_EQ(answered, 3);
  EXPECT_EQ(busy, 2) << "scripted 503s count as 503s";
}

}  // namespace
}  // namespace LocalServerTest
