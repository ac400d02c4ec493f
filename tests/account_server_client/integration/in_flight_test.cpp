// Calls in flight: Stop and Uninitialize wake every waiting caller, a retry pause
// ends at the Stop in the stopped error, and hundreds of concurrent callers each
// get exactly their own one result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client_fixture.h"
#include "support/log_capture.h"
#include "support/raw_server.h"

namespace IntegrationTest {
namespace {

using ::testing::HasSubstr;
using TestSupport::CloseAtOnce;
using TestSupport::JsonResponse;
using TestSupport::LogCapture;
using TestSupport::NeverAnswer;
using TestSupport::RawServer;
using TestSupport::Respond;
using TestSupport::SeenRequest;
using Codes = std::vector<uint32_t>;

// Releases every waiting thread at once, so that the calls really overlap.
class StartLine {
 public:
  explicit StartLine(size_t count) : waiting_(count) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ == 0) released_.notify_all();
    released_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  size_t waiting_;
};

class InFlightTest : public ClientTest {
 protected:
  void SetUp() override {
    // Only the client's end may finish these calls, not a time-out.
    Http::Client::Settings settings = QuickSettings();
    settings.requestTimeoutSeconds = 120;
    StartClient(settings);
  }

  // Starts count tenant queries against base; each stores its outcome.
  void StartCalls(const std::string& base, size_t count) {
    outcomes_.assign(count, Outcome());
    for (size_t i = 0; i < count; ++i) {
      callers_.emplace_back([this, base, i] {
        const AccountServer_InfoQuery query = InfoQuery(base, "t" + std::to_string(i));
        AccountServer_TenantInfo info;
        outcomes_[i] = Take(AccountServer_Client_GetTenantInfo(&query, &info));
      });
    }
  }

  void JoinCalls() {
    for (std::thread& caller : callers_) caller.join();
    callers_.clear();
  }

  std::vector<Outcome> outcomes_;
  std::vector<std::thread> callers_;
};

TEST_F(InFlightTest, StopAndUninitializeEndEveryCallInProgress) {
  const size_t count = 8;
  for (bool uninitialize : {false, true}) {
    SCOPED_TRACE(uninitialize ? "Uninitialize" : "Stop");
    RawServer server(NeverAnswer());
    StartCalls(server.BaseUrl(), count);
    // Every call has its session and is waiting for an answer that never comes. (The
    // client is ended either way, so that no caller is left behind.)
    EXPECT_TRUE(server.WaitForRequests(count));
    if (uninitialize) {
      AccountServer_Client_Uninitialize();
    } else {
      Outcome stop = Take(AccountServer_Client_Stop());
      EXPECT_FALSE(stop.failed) << stop.Text();
    }
    JoinCalls();
    for (const Outcome& outcome : outcomes_) {
      EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kStopped})) << outcome.Text();
    }
    StartClient(QuickSettings());
  }
}

TEST_F(InFlightTest, AStopDuringARetryPauseMakesTheLaterAttemptsFailAtOnce) {
  LogCapture log;
  RawServer server(CloseAtOnce());
  Outcome outcome;
  std::thread caller([&] {
    AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), "t1");
    query.retry.attempts = 3;
    query.retry.delaySeconds = 1;
    AccountServer_TenantInfo info;
    outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
  });
  EXPECT_TRUE(log.WaitFor("Schedule retry #'1'"));
  Outcome stop = Take(AccountServer_Client_Stop());
  EXPECT_FALSE(stop.failed) << stop.Text();
  caller.join();
  // The stopped error comes wrapped as "not available", which the built-in rule
  // retries: the remaining attempts run out, each failing at once with nothing sent.
  EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kNotRunning})) << outcome.Text();
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_THAT(log.All(), HasSubstr("Reattempts are over"));
}

// 3 attempts 4 s apart used to keep the caller 8 s after the Stop. The later attempts
// fail at once, so the call ends with the chain it gets when the client is stopped
// right before its next attempt.
TEST_F(InFlightTest, AStopEndsARetryPauseAndTheCallReturnsAtOnce) {
  RawServer server(CloseAtOnce());
  const auto call = [&](uint32_t delaySeconds,
                        const std::function<bool(const Common::Error&)>& filter) {
    AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), "t1");
    query.retry.attempts = 3;
    query.retry.delaySeconds = delaySeconds;
    query.retry.shouldRetry = filter;
    AccountServer_TenantInfo info;
    return Take(AccountServer_Client_GetTenantInfo(&query, &info));
  };
  LogCapture log;
  std::future<Outcome> paused = std::async(std::launch::async, [&] { return call(4, nullptr); });
  EXPECT_TRUE(log.WaitFor("Schedule retry #'1'"));
  Outcome stop = Take(AccountServer_Client_Stop());
  EXPECT_FALSE(stop.failed) << stop.Text();
  ASSERT_EQ(paused.wait_for(std::chrono::seconds(3) * SlowFactor()), std::future_status::ready)
      << "the caller still sleeps after the Stop";
  const Outcome outcome = paused.get();
  EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kNotRunning})) << outcome.Text();

  StartClient(QuickSettings());
  bool first = true;
  const Outcome stoppedBeforeTheNextAttempt = call(0, [&first](const Common::Error& error) {
    if (std::exchange(first, false)) Take(AccountServer_Client_Stop());
    return error.FindCode(Code::kUnavailable).IsFailure();
  });
  EXPECT_EQ(outcome.bytes, stoppedBeforeTheNextAttempt.bytes) << outcome.Text() << "\n---\n"
                                                              << stoppedBeforeTheNextAttempt.Text();
  EXPECT_EQ(server.Connections(), 2) << "one exchange per call before its Stop";
}

// Uninitialize stops the client too; the later attempts find no client at all.
TEST_F(InFlightTest, AnUninitializeEndsARetryPauseToo) {
  RawServer server(CloseAtOnce());
  LogCapture log;
  std::future<Outcome> paused = std::async(std::launch::async, [&] {
    AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), "t1");
    query.retry.attempts = 3;
    query.retry.delaySeconds = 4;
    AccountServer_TenantInfo info;
    return Take(AccountServer_Client_GetTenantInfo(&query, &info));
  });
  EXPECT_TRUE(log.WaitFor("Schedule retry #'1'"));
  AccountServer_Client_Uninitialize();
  ASSERT_EQ(paused.wait_for(std::chrono::seconds(3) * SlowFactor()), std::future_status::ready)
      << "the caller still sleeps after the Uninitialize";
  const Outcome outcome = paused.get();
  EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kNotInitialized}))
      << outcome.Text();
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(InFlightTest, ConcurrentCallersEachGetTheirOwnSingleResult) {
  const size_t count = SlowFactor() > 1 ? 32 : 256;
  // The id decides the answer: success (twice as often), not found or a server error.
  RawServer server(Respond([](const SeenRequest& request) {
    const std::string id = request.target.substr(request.target.rfind("/t") + 2);
    switch (std::stoul(id) % 4) {
      case 2:
        return JsonResponse(404, "{}");
      case 3:
        return JsonResponse(500, "{}");
      default:
        return JsonResponse(200, "{\"name\":\"name-" + id + "\",\"parent_id\":\"p\"}");
    }
  }));
  StartLine start(count);
  std::vector<std::string> names(count, "untouched");
  std::vector<Outcome> outcomes(count);
  std::atomic<int> returned{0};
  std::vector<std::thread> callers;
  for (size_t i = 0; i < count; ++i) {
    callers.emplace_back([&, i] {
      const AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), "t" + std::to_string(i));
      AccountServer_TenantInfo info;
      info.name = "untouched";
      start.ArriveAndWait();
      outcomes[i] = Take(AccountServer_Client_GetTenantInfo(&query, &info));
      names[i] = info.name;
      ++returned;
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(returned.load(), static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("caller " + std::to_string(i));
    switch (i % 4) {
      case 0:
      case 1:
        EXPECT_FALSE(outcomes[i].failed) << outcomes[i].Text();
        EXPECT_EQ(names[i], "name-" + std::to_string(i));
        break;
      case 2:
        EXPECT_EQ(outcomes[i].Codes(), (Codes{Code::kNotAsExpected, Code::kNotFoundStatus}))
            << outcomes[i].Text();
        EXPECT_EQ(names[i], "untouched");
        break;
      default:
        EXPECT_EQ(outcomes[i].Codes(), Codes{Code::kOtherStatus}) << outcomes[i].Text();
        EXPECT_EQ(names[i], "untouched");
    }
  }
  EXPECT_EQ(server.Requests().size(), count) << "one exchange per call";
}

}  // namespace
}  // namespace IntegrationTest
