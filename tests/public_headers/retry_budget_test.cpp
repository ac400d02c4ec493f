// Tests of the retry budget (account_server/retry_budget.h): spending and refill, what each
// failure costs, the filter with and without the host's, many threads at once, and the
// budget inside the library's own retry loop against loopback servers.
#include "account_server/retry_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "account_server/client.h"
#include "support/raw_server.h"

namespace {

using AccountServer::MakeBudgetedRetryFilter;
using AccountServer::RetryBudget;
using AccountServer::RetryBudgetSettings;
using Filter = std::function<bool(const Common::Error&)>;
namespace Codes = AccountServer::ErrorCodes;

// libhttp's codes (docs/http-library.md).
constexpr uint32_t kNotRunning = 0x03100003;
constexpr uint32_t kStopped = 0x03100004;
constexpr uint32_t kTimedOut = 0x0310000A;
constexpr uint32_t kCannotConnect = 0x0310000B;

// Plain records of a kind of the test's own, so that a table can hold any chain.
void DestroyRecord(Common::ErrorRecord* record) { delete record; }
Common::ErrorRecord* CloneRecord(const Common::ErrorRecord* record) {
  auto* copy = new (std::nothrow) Common::ErrorRecord(*record);
  if (copy != nullptr) {
    copy->refs = 1;
    copy->next = nullptr;
  }
  return copy;
}
void NoMessage(std::u16string& out, const Common::ErrorRecord*) { out.clear(); }
uint64_t NoNumber(const Common::ErrorRecord*, const char*) { return 0; }
const char* NoText(const Common::ErrorRecord*, const char*) { return nullptr; }
const char16_t* NoWideText(const Common::ErrorRecord*, const char*) { return nullptr; }
const char* NoNames(const Common::ErrorRecord*) { return ""; }
constexpr Common::ErrorRecordOps kTestKind = {DestroyRecord, CloneRecord, NoMessage, NoNumber,
                                              NoText,        NoWideText,  NoNames};

// A chain of these codes, head first.
Common::Error Chain(const std::vector<uint32_t>& codes) {
  Common::Error chain;
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    Common::Error head(new Common::ErrorRecord{0, *code, nullptr, &kTestKind, 0, nullptr, nullptr,
                                               0, sizeof(Common::ErrorRecord)});
    head.SetCause(chain);
    chain = std::move(head);
  }
  return chain;
}

const Common::Error& Unreachable() {
  static const Common::Error chain = Chain({Codes::kServerUnavailable, kCannotConnect});
  return chain;
}
const Common::Error& TimedOut() {
  static const Common::Error chain = Chain({Codes::kServerUnavailable, kTimedOut});
  return chain;
}
const Common::Error& StoppedClient() {
  static const Common::Error chain = Chain({Codes::kServerUnavailable, kStopped});
  return chain;
}

enum class Event { kUnreachable, kTimeOut, kStopped, kSuccess };

struct Step {
  Event event;
  bool allowed;  // for a failure: whether the retry may go out
  uint32_t tokensAfter;
  int times = 1;
};

struct Scenario {
  const char* name;
  RetryBudgetSettings settings;
  std::vector<Step> steps;
};

const Common::Error& FailureOf(Event event) {
  if (event == Event::kTimeOut) return TimedOut();
  if (event == Event::kStopped) return StoppedClient();
  return Unreachable();
}

TEST(RetryBudget, SpendsAndRefillsAsTheTableSays) {
  using E = Event;
  const Scenario scenarios[] = {
      {"exhaustion and refill",
       {12, 5, 10, 1},
       {{E::kUnreachable, true, 7},
        {E::kUnreachable, true, 2},
        {E::kUnreachable, false, 2},  // short: nothing is taken
        {E::kTimeOut, false, 2},
        {E::kSuccess, false, 3},
        {E::kSuccess, false, 5, 2},
        {E::kUnreachable, true, 0},  // exactly enough
        {E::kUnreachable, false, 0},
        {E::kStopped, true, 0},        // a stop costs nothing, even from an empty bucket
        {E::kSuccess, false, 12, 30},  // never above the capacity
        {E::kTimeOut, true, 2},
        {E::kTimeOut, false, 2}}},
      {"a refill larger than the room left",
       {10, 3, 7, 4},
       {{E::kUnreachable, true, 7},
        {E::kSuccess, false, 10},
        {E::kUnreachable, true, 1, 3},
        {E::kUnreachable, false, 1},
        {E::kSuccess, false, 5},
        {E::kTimeOut, false, 5},
        {E::kSuccess, false, 9},
        {E::kTimeOut, true, 2}}},
      {"free retries need no tokens",
       {0, 0, 0, 1},
       {{E::kUnreachable, true, 0}, {E::kTimeOut, true, 0}, {E::kSuccess, false, 0}}},
      {"a cost above the capacity forbids those retries",
       {8, 5, 10, 1},
       {{E::kTimeOut, false, 8}, {E::kUnreachable, true, 3}, {E::kStopped, true, 3}}},
  };
  for (const Scenario& scenario : scenarios) {
    RetryBudget budget(scenario.settings);
    ASSERT_EQ(budget.GetTokens(), scenario.settings.capacity) << scenario.name;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      SCOPED_TRACE(std::string(scenario.name) + ", step " + std::to_string(i));
      for (int n = 0; n < step.times; ++n) {
        if (step.event == Event::kSuccess) {
          budget.OnSuccess();
        } else {
          EXPECT_EQ(budget.TrySpend(FailureOf(step.event)), step.allowed) << "time " << n;
        }
      }
      EXPECT_EQ(budget.GetTokens(), step.tokensAfter);
    }
  }
}

enum class HostFilter { kNone, kRetries503, kAlways, kNever };

Filter MakeHostFilter(HostFilter kind) {
  switch (kind) {
    case HostFilter::kRetries503:
      return [](const Common::Error& e) { return e.GetCode() == Codes::kStatusServiceUnavailable; };
    case HostFilter::kAlways:
      return [](const Common::Error&) { return true; };
    case HostFilter::kNever:
      return [](const Common::Error&) { return false; };
    case HostFilter::kNone:
      break;
  }
  return nullptr;
}

struct FilterCase {
  const char* name;
  HostFilter host;
  std::vector<uint32_t> chain;
  bool retried;
  uint32_t cost;
};

// The host's filter says whether a failure is worth a retry (without one, the library's own
// rule), the budget what it costs.
TEST(RetryBudget, FilterRetriesWhatTheHostOrTheLibrarysRuleSaysAtItsCost) {
  using H = HostFilter;
  const FilterCase cases[] = {
      {"unreachable", H::kNone, {Codes::kServerUnavailable, kCannotConnect}, true, 5},
      {"time-out", H::kNone, {Codes::kServerUnavailable, kTimedOut}, true, 10},
      {"502 status error", H::kNone, {Codes::kStatusBadGateway}, true, 5},
      {"unavailable under another head",
       H::kNone,
       {Codes::kNotFoundOrUnexpected, Codes::kServerUnavailable, kTimedOut},
       true,
       10},
      {"stopped client", H::kNone, {Codes::kServerUnavailable, kStopped}, true, 0},
      {"client not running", H::kNone, {Codes::kServerUnavailable, kNotRunning}, true, 0},
      {"503 status error", H::kNone, {Codes::kStatusServiceUnavailable}, false, 0},
      {"504 status error", H::kNone, {Codes::kStatusGatewayTimeout}, false, 0},
      {"no response", H::kNone, {Codes::kNoResponse}, false, 0},
      {"time-out without 0x02950004", H::kNone, {kTimedOut}, false, 0},
      {"host retries 503", H::kRetries503, {Codes::kStatusServiceUnavailable}, true, 5},
      {"host's filter replaces the library's rule",
       H::kRetries503,
       {Codes::kServerUnavailable, kCannotConnect},
       false,
       0},
      {"host retries a time-out", H::kAlways, {Codes::kServerUnavailable, kTimedOut}, true, 10},
      {"host retries 429", H::kAlways, {Codes::kStatusTooManyRequests}, true, 5},
      {"host retries nothing", H::kNever, {Codes::kServerUnavailable, kCannotConnect}, false, 0},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{100, 5, 10, 1});
    const Filter filter = MakeBudgetedRetryFilter(budget, MakeHostFilter(c.host));
    EXPECT_EQ(filter(Chain(c.chain)), c.retried);
    EXPECT_EQ(budget->GetTokens(), 100 - c.cost);
  }
}

TEST(RetryBudget, AnEmptyBudgetRefusesWhatTheHostWouldRetry) {
  auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{5, 5, 10, 1});
  int asked = 0;
  const Filter filter = MakeBudgetedRetryFilter(budget, [&asked](const Common::Error&) {
    ++asked;
    return true;
  });
  const Filter copy = filter;  // copies share the budget
  EXPECT_TRUE(filter(Unreachable()));
  EXPECT_FALSE(copy(Unreachable()));
  EXPECT_EQ(asked, 2);
  budget->OnSuccess();
  EXPECT_FALSE(filter(Unreachable()));
  EXPECT_EQ(budget->GetTokens(), 1u);
}

TEST(RetryBudget, HostFilterExceptionPassesThroughAndCostsNothing) {
  auto budget = std::make_shared<RetryBudget>();
  const Filter filter = MakeBudgetedRetryFilter(
      budget, [](const Common::Error&) -> bool { throw std::runtime_error("host gave up"); });
  EXPECT_THROW(filter(Unreachable()), std::runtime_error);
  EXPECT_EQ(budget->GetTokens(), 500u);
}

TEST(RetryBudget, DefaultsAreTheAwsQuotaAndANullBudgetIsRefused) {
  const RetryBudget budget;
  EXPECT_EQ(budget.GetTokens(), 500u);
  EXPECT_EQ(budget.CostOf(Unreachable()), 5u);
  EXPECT_EQ(budget.CostOf(TimedOut()), 10u);
  EXPECT_EQ(budget.GetSettings().successRefill, 1u);
  EXPECT_THROW(MakeBudgetedRetryFilter(nullptr), std::invalid_argument);
}

void OnThreads(int count, const std::function<void()>& body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body);
  for (std::thread& thread : threads) thread.join();
}

// One filter on many threads: no retry is granted twice, no token is lost, and the
// capacity holds. Exact counts: a lost update shows as a wrong total.
TEST(RetryBudget, ManyThreadsNeitherOverspendNorLoseTokens) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 2000;
  {
    auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{5000, 5, 10, 1});
    const Filter filter = MakeBudgetedRetryFilter(budget);
    std::atomic<int> granted{0};
    OnThreads(kThreads, [&] {
      for (int i = 0; i < kRounds; ++i) granted += filter(Unreachable()) ? 1 : 0;
    });
    EXPECT_EQ(granted.load(), 1000);
    EXPECT_EQ(budget->GetTokens(), 0u);
  }
  // A time-out drains the bucket at once; from there on, successes and retries mix.
  auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{200000, 5, 200000, 1});
  const Filter filter = MakeBudgetedRetryFilter(budget);
  ASSERT_TRUE(filter(TimedOut()));
  std::atomic<int> granted{0};
  OnThreads(kThreads, [&] {
    for (int i = 0; i < kRounds; ++i) {
      for (int s = 0; s < 5; ++s) budget->OnSuccess();
      granted += filter(Unreachable()) ? 1 : 0;
    }
  });
  EXPECT_GT(granted.load(), 0);
  EXPECT_EQ(budget->GetTokens(), uint32_t{kThreads * kRounds * 5} - 5 * uint32_t(granted.load()));
  OnThreads(kThreads, [&] {
    for (int i = 0; i < 20000; ++i) budget->OnSuccess();
  });
  EXPECT_EQ(budget->GetTokens(), 200000u);
}

// Reports each success to the budget, as docs/api-reference.md shows a host doing.
template <class Operation>
AccountServer_Error* CallWithBudget(RetryBudget& budget, Operation operation) {
  AccountServer_Error* error = operation();
  if (error == nullptr) budget.OnSuccess();
  return error;
}

// The budget inside the library's retry loop, against loopback servers.
class LibraryLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(10); }
  void TearDown() override {
    AccountServer_DeleteError(AccountServer_Client_Stop());
    AccountServer_Client_Uninitialize();
  }
  void Start(int32_t requestTimeoutSeconds) {
    Http::Client::Settings settings;
    settings.connectTimeoutSeconds = 5;
    settings.requestTimeoutSeconds = requestTimeoutSeconds;
    AccountServer_Client_Initialize(&settings);
    AccountServer_DeleteError(AccountServer_Client_Run());
  }
  void Restart(int32_t requestTimeoutSeconds) {
    TearDown();
    Start(requestTimeoutSeconds);
  }

  // Whether a tenant query succeeded, with up to attempts exchanges and no pause.
  static bool Query(const std::string& baseUrl, Filter filter, int32_t attempts,
                    RetryBudget* budget = nullptr) {
    AccountServer_InfoQuery query{baseUrl, "t1", "Bearer good-token", {}};
    query.retry.attempts = attempts;
    query.retry.shouldRetry = std::move(filter);
    AccountServer_TenantInfo tenant;
    auto call = [&] { return AccountServer_Client_GetTenantInfo(&query, &tenant); };
    AccountServer_Error* error = budget != nullptr ? CallWithBudget(*budget, call) : call();
    AccountServer_DeleteError(error);
    return error == nullptr;
  }
};

// A host that retries 503: the budget, not the attempts, ends the call's retries, and a
// success reported through the wrapper buys the next retry.
TEST_F(LibraryLoopTest, BudgetEndsTheRetriesOfARealCallAndSuccessesBuyMore) {
  std::atomic<int> status{503};
  TestSupport::RawServer server(TestSupport::Respond([&status](const TestSupport::SeenRequest&) {
    return TestSupport::JsonResponse(status, R"({"name":"n","parent_id":"p"})");
  }));
  auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{10, 5, 10, 1});
  const Filter filter = MakeBudgetedRetryFilter(budget, MakeHostFilter(HostFilter::kRetries503));

  EXPECT_FALSE(Query(server.BaseUrl(), filter, 10, budget.get()));
  EXPECT_EQ(server.Requests().size(), 3u);  // the first and two retries of 5 tokens
  EXPECT_FALSE(Query(server.BaseUrl(), filter, 10, budget.get()));
  EXPECT_EQ(server.Requests().size(), 4u);  // no budget: the first only

  status = 200;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Query(server.BaseUrl(), filter, 10, budget.get()));
  EXPECT_EQ(budget->GetTokens(), 5u);
  status = 503;
  EXPECT_FALSE(Query(server.BaseUrl(), filter, 10, budget.get()));
  EXPECT_EQ(server.Requests().size(), 11u);  // five successes, then the first and one retry
  EXPECT_EQ(budget->GetTokens(), 0u);
}

// Without a host filter the budgeted filter retries exactly what the library retries
// without any filter: the same number of exchanges for each answer.
TEST_F(LibraryLoopTest, WithoutHostFilterRetriesWhatTheLibraryRetries) {
  struct StatusCase {
    int status;
    size_t exchanges;
  };
  for (const StatusCase& c :
       {StatusCase{502, 3}, StatusCase{503, 1}, StatusCase{500, 1}, StatusCase{404, 1}}) {
    SCOPED_TRACE(c.status);
    TestSupport::RawServer server(TestSupport::Answer(TestSupport::JsonResponse(c.status, "{}")));
    EXPECT_FALSE(Query(server.BaseUrl(), nullptr, 3));
    EXPECT_EQ(server.Requests().size(), c.exchanges) << "the library's own rule";
    auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{100, 5, 10, 1});
    EXPECT_FALSE(Query(server.BaseUrl(), MakeBudgetedRetryFilter(budget), 3));
    EXPECT_EQ(server.Requests().size(), 2 * c.exchanges) << "the budgeted filter";
    // Asked after every exchange that the rule retries, the last one too.
    EXPECT_EQ(budget->GetTokens(), c.exchanges == 1 ? 100u : 85u);
  }
  auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{100, 5, 10, 1});
  const std::string refused = "http://127.0.0.1:" + std::to_string(TestSupport::RefusingPort());
  EXPECT_FALSE(Query(refused, MakeBudgetedRetryFilter(budget), 3));
  EXPECT_EQ(budget->GetTokens(), 85u);
}

// A real time-out reaches the filter with libhttp's 0x0310000A in its chain, and a stopped
// client's failures cost nothing.
TEST_F(LibraryLoopTest, TimeOutCostsTheTimeOutPriceAndAStoppedClientNothing) {
  Restart(1);
  TestSupport::RawServer server(TestSupport::NeverAnswer());
  auto budget = std::make_shared<RetryBudget>(RetryBudgetSettings{100, 5, 10, 1});
  EXPECT_FALSE(Query(server.BaseUrl(), MakeBudgetedRetryFilter(budget), 1));
  EXPECT_EQ(budget->GetTokens(), 90u);

  AccountServer_DeleteError(AccountServer_Client_Stop());
  EXPECT_FALSE(Query(server.BaseUrl(), MakeBudgetedRetryFilter(budget), 3));
  EXPECT_EQ(budget->GetTokens(), 90u);
}

}  // namespace
