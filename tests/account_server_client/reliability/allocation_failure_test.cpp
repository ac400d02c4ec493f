// Allocation failure across whole operations: for N = 1, 2, ... the N-th allocation
// of the call fails, until a call completes without reaching it. Each run must end
// in one of the contained outcomes: std::bad_alloc out of the exported function, or
// an error handle whose chain is whole and holds the out-of-memory record; never a
// crash, another exception, a false success, a lost session or (under
// LeakSanitizer) a leak.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "account_server_client/fake_http/fake_http.h"
#include "failing_new.h"
#include "logging/logging.h"
#include "support/registration_builder.h"

namespace ReliabilityTest {
namespace {

using FakeHttp::Reply;

// Holds looks for this code in the decoded chain to tell an injected failure from an error the
// scenario produces anyway.
constexpr uint32_t kOutOfMemory = 0x0000FFF2;
constexpr char kBase[] = "http://as.test";

// Arms the failure for the exported call only, and disarms however it ends.
class Window {
 public:
  // n counts from 1, starting at the call itself; 0 makes a run without failures.
  explicit Window(uint64_t n) : n_(n) {}
  template <typename Call>
  AccountServer_Error* operator()(Call&& call) const {
    // The destructor runs on return and on throw alike, so the caller's own allocations, such as
    // copying codes or building messages, cannot be hit. Its result is dropped here; RunOnce calls
    // Disarm again to learn whether the failure happened.
    struct Guard {
      ~Guard() { Disarm(); }
    } guard;
    // Arming comes last, so parameters the helpers build beforehand do not shift the count.
    FailNthAllocation(n_);
    return call();
  }

 private:
  uint64_t n_;
};

// One exported call with the scripted replies it will meet. RunOnce queues the replies afresh for
// each n, so every run starts from the same script.
struct Scenario {
  const char* name;
  std::vector<Reply> replies;
  // Makes the exported call through the window; sets touched when the result record
  // no longer holds its initial values.
  std::function<AccountServer_Error*(const Window&, bool& touched)> call;
};

// The default of one attempt keeps a scenario to a single request; the retry scenarios pass 2 and
// queue two replies.
AccountServer_InfoQuery Query(const char* id, int attempts = 1) {
  AccountServer_InfoQuery query;
  query.baseUrl = kBase;
  query.id = id;
  query.accessToken = "token";
  query.retry.attempts = attempts;
  return query;
}

AccountServer_Error* Tenant(const Window& window, bool& touched, int attempts) {
  const AccountServer_InfoQuery query = Query("t1", attempts);
  AccountServer_TenantInfo info;
  AccountServer_Error* handle =
      window([&] { return AccountServer_Client_GetTenantInfo(&query, &info); });
  // Reached only if the call returned. When it throws, touched keeps the false that RunResult
  // starts with, so it says nothing about the record after std::bad_alloc.
  touched = !info.name.empty() || !info.parentId.empty();
  return handle;
}

AccountServer_Error* Register(const Window& window, bool& touched) {
  const auto params = TestSupport::RegistrationBuilder(kBase)
                          .Client("c1")
                          .Tenant("t1")
                          .BackupAgent("h1", "client_secret_post")
                          .Authorization("Bearer x")
                          .Build();
  AccountServer_AuthClientCredentials credentials;
  AccountServer_Error* handle =
      window([&] { return AccountServer_Client_RegisterAuthClient(&params, &credentials); });
  // Any one filled field counts, so a half-written set of credentials is noticed as well.
  touched = !credentials.clientId.empty() || !credentials.clientSecret.empty() ||
            !credentials.registrationAccessToken.empty();
  return handle;
}

// The attempts value is 2 in both variants, so the retries flag alone decides whether a second
// request is allowed.
AccountServer_Error* Token(const Window& window, bool& touched, bool retries) {
  AccountServer_ClientTokenParams params;
  params.baseUrl = kBase;
  params.clientId = "c1";
  params.clientSecret = "s&1";
  params.scope = "storage";
  params.userAgent = "agent/1";
  params.retry.enabled = retries;
  params.retry.attempts = 2;
  std::string token;
  AccountServer_Error* handle =
      window([&] { return AccountServer_Client_GetClientToken(&params, &token); });
  touched = !token.empty();
  return handle;
}

// A reply that stands for a failed transport with one error record, in place of an HTTP status and
// body.
Reply Unreachable() { return Reply::Failure({{0x7E570001, 0x1234, "connection refused"}}); }

// Successes and failures are mixed on purpose: error answers and retries run their own allocating
// code, which must also survive a failing allocation. A scenario that fails in its baseline is
// therefore fine, as long as its chain is whole.
std::vector<Scenario> Scenarios() {
  const std::string tenant = R"({"name":"n","parent_id":"p"})";
  return {
      {"tenant",
       {Reply::Response(200, tenant)},
       [](const Window& w, bool& touched) { return Tenant(w, touched, 1); }},
      {"tenant not found",
       {Reply::Response(404, R"({"error":"not_found"})")},
       [](const Window& w, bool& touched) { return Tenant(w, touched, 1); }},
      {"tenant unreachable, then retried",
       {Unreachable(), Reply::Response(200, tenant)},
       [](const Window& w, bool& touched) { return Tenant(w, touched, 2); }},
      {"tenant unreachable twice",
       {Unreachable(), Unreachable()},
       [](const Window& w, bool& touched) { return Tenant(w, touched, 2); }},
      {"tenant answer not JSON",
       {Reply::Response(200, "<html>")},
       [](const Window& w, bool& touched) { return Tenant(w, touched, 1); }},
      {"agent",
       {Reply::Response(200, R"({"type":"agent","tenant_id":"t","data":{"agent_type":"a",)"
                             R"("hostname":"h"}})")},
       [](const Window& window, bool& touched) {
         const AccountServer_InfoQuery query = Query("a1");
         AccountServer_AgentInfo info;
         AccountServer_Error* handle =
             window([&] { return AccountServer_Client_GetAgentInfo(&query, &info); });
         touched = !info.tenantId.empty() || !info.agentType.empty() || !info.hostname.empty();
         return handle;
       }},
      {"storage",
       {Reply::Response(200, R"({"name":"s","url":"u","capabilities":["zolt+murin2.0"]})")},
       [](const Window& window, bool& touched) {
         const AccountServer_InfoQuery query = Query("s1");
         AccountServer_StorageInfo info;
         AccountServer_Error* handle =
             window([&] { return AccountServer_Client_GetStorageInfo(&query, &info); });
         touched = !info.name.empty() || !info.url.empty();
         return handle;
       }},
      {"client secret",
       {Reply::Response(200, R"({"client_secret":"cs"})")},
       [](const Window& window, bool& touched) {
         const AccountServer_InfoQuery query = Query("c1");
         std::string secret;
         AccountServer_Error* handle =
             window([&] { return AccountServer_Client_GetClientSecret(&query, &secret); });
         touched = !secret.empty();
         return handle;
       }},
      {"register",
       {Reply::Response(201, R"({"client_id":"c1","client_secret":"s",)"
                             R"("registration_access_token":"r"})")},
       Register},
      {"register conflict",
       {Reply::Response(409, R"({"error":"ReasonClientAlreadyRegistered"})")},
       Register},
      {"unregister",
       {Reply::Response(204, "")},
       [](const Window& window, bool& touched) {
         AccountServer_UnregisterAuthClientParams params{kBase, "c1", "Bearer x"};
         // This call has no result record that could be half written.
         touched = false;
         return window([&] { return AccountServer_Client_UnregisterAuthClient(&params); });
       }},
      {"token",
       {Reply::Response(200, R"({"access_token":"at"})")},
       [](const Window& w, bool& touched) { return Token(w, touched, false); }},
      {"token invalid scope",
       {Reply::Response(400, R"({"error":"invalid_scope"})")},
       [](const Window& w, bool& touched) { return Token(w, touched, false); }},
      {"token retried after access denied",
       {Reply::Response(401, R"({"error":"invalid_client"})"),
        Reply::Response(200, R"({"access_token":"at"})")},
       [](const Window& w, bool& touched) { return Token(w, touched, true); }},
  };
}

// What one run showed. The defaults describe a successful call that was not disturbed, so RunOnce
// sets only what differs.
struct RunResult {
  // True when the n-th allocation was reached and made to fail; false ends the loop over n.
  bool injected = false;
  bool threwBadAlloc = false;
  std::string otherException;
  bool failed = false;
  // Whether the decoder found the whole chain; meaningful only when failed is set.
  bool complete = false;
  std::vector<uint32_t> codes;
  bool touched = false;
  // Sessions created minus sessions deleted, counted after the client is shut down; 0 is the
  // expected value.
  int undeletedSessions = 0;
};

// The position in the chain does not matter, because outer layers may add their own records around
// the out-of-memory one.
bool Holds(const std::vector<uint32_t>& codes, uint32_t code) {
  for (uint32_t each : codes) {
    if (each == code) return true;
  }
  return false;
}

// Gives the outcome kind followed by the codes in chain order. The test compares these texts, so
// two runs are equal only if kind, codes, order and exception text agree.
std::string Describe(const RunResult& run) {
  std::string text = run.threwBadAlloc ? "std::bad_alloc" : run.failed ? "error" : "success";
  for (uint32_t code : run.codes) text += " " + AccountServer::Detail::Hex(code, 8);
  if (!run.otherException.empty()) text += " exception: " + run.otherException;
  return text;
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log lines of the retry loop are part of the operation; they go nowhere here.
    const Logging_Sink sink{nullptr, [](void*, const Logging_Line*) {},
                            [](void*, const Logging_TraceEvent*) {}};
    Logging_SetSink(&sink);
  }
  void TearDown() override {
    // The client goes first and the sink last, so lines logged during shutdown still go nowhere.
    AccountServer_Client_Uninitialize();
    FakeHttp::Reset();
    Logging_SetSink(nullptr);
  }

  // One call of the scenario with the n-th allocation failing (0: none fails).
  static RunResult RunOnce(const Scenario& scenario, uint64_t n) {
    // Drops the replies and recorded sessions of the previous run; an unused reply would otherwise
    // answer the next call.
    FakeHttp::Reset();
    const Http::Client::Settings settings;
    // Initialize runs outside the window, so its allocations are not counted here;
    // AFailedInitializeLeavesNoClient covers them.
    AccountServer_Client_Initialize(&settings);
    for (const Reply& reply : scenario.replies) FakeHttp::PushReply(reply);
    RunResult run;
    AccountServer_Error* handle = nullptr;
    try {
      // If this throws, handle stays null and the decoding below is skipped. Catching every
      // exception lets the test report a wrong type instead of ending.
      handle = scenario.call(Window(n), run.touched);
    } catch (const std::bad_alloc&) {
      run.threwBadAlloc = true;
    } catch (const std::exception& other) {
      run.otherException = other.what();
    } catch (...) {
      run.otherException = "(not a std::exception)";
    }
    run.injected = Disarm();
    if (handle != nullptr) {
      run.failed = true;
      // The codes are copied out before the handle is deleted, since the run outlives it.
      const AccountServer::DecodedError decoded = AccountServer::DecodeError(handle);
      run.complete = decoded.complete;
      for (const auto& record : decoded.records) run.codes.push_back(record.code);
      AccountServer_DeleteError(handle);
    }
    // Shutdown has to precede the count, or sessions the client still holds would look lost.
    AccountServer_Client_Uninitialize();
    // Summed per address, because a freed session's address can be used again. A record deleted
    // once adds 0 and one never deleted adds 1; records of 0 and 2 deletes at one address cancel
    // out.
    std::map<const void*, int> balance;
    for (const FakeHttp::SessionRecord& session : FakeHttp::GetCalls().sessions) {
      balance[session.session] += 1 - session.deleteCount;
    }
    for (const auto& entry : balance) run.undeletedSessions += entry.second;
    return run;
  }
};

TEST_F(AllocationFailureTest, EveryFailingAllocationEndsInAContainedOutcome) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    // With n = 0 nothing fails, which gives the outcome that the last run of the loop has to
    // match.
    const RunResult baseline = RunOnce(scenario, 0);
    ASSERT_TRUE(baseline.otherException.empty() && !baseline.threwBadAlloc) << Describe(baseline);
    ASSERT_TRUE(!baseline.failed || baseline.complete);
    std::map<std::string, int> seen;  // outcome kinds, for the failure message
    uint64_t n = 1;
    // For a call with three allocations, n = 1, 2 and 3 are injected, n = 4 is not and ends the
    // loop, and n - 1 = 3 is recorded below.
    for (;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      const RunResult run = RunOnce(scenario, n);
      EXPECT_EQ(run.undeletedSessions, 0) << "a session outlived the call";
      EXPECT_EQ(run.otherException, "") << "only std::bad_alloc may leave the call";
      if (!run.injected) {
        // The call needs fewer than n allocations: it ran exactly as without failures.
        EXPECT_EQ(Describe(run), Describe(baseline));
        EXPECT_EQ(run.touched, baseline.touched);
        break;
      }
      // A success here means the failure was swallowed; it is counted, then rejected by the check
      // below.
      ++seen[run.threwBadAlloc ? "bad_alloc" : run.failed ? "error" : "success"];
      // There is no handle to examine after a throw; the session and exception checks above have
      // already been made.
      if (run.threwBadAlloc) continue;
      const bool contained =
          run.failed && run.complete && Holds(run.codes, kOutOfMemory) && !run.touched;
      EXPECT_TRUE(contained) << "neither std::bad_alloc nor a whole error chain holding the "
                                "out-of-memory record with the result untouched: "
                             << Describe(run) << (run.touched ? ", result written" : "");
      // Stops at the first bad n, so one defect is not reported again for each later allocation;
      // the next scenario still runs.
      if (!contained) break;
    }
    std::string kinds;
    for (const auto& kind : seen) kinds += " " + kind.first + "=" + std::to_string(kind.second);
    RecordProperty(scenario.name, std::to_string(n - 1) + " allocations:" + kinds);
    EXPECT_GT(n, 1u) << "the call allocates nothing?";
  }
}

// Fails each allocation of Initialize in turn, then asks Run whether a client exists: one error
// record if Initialize threw, none if it returned.
TEST_F(AllocationFailureTest, AFailedInitializeLeavesNoClient) {
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    FakeHttp::Reset();
    const Http::Client::Settings settings;
    bool threw = false;
    const Window window(n);
    try {
      // Initialize yields no error handle, so the lambda supplies a null one to fit the window.
      window([&]() -> AccountServer_Error* {
        AccountServer_Client_Initialize(&settings);
        return nullptr;
      });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool injected = Disarm();
    // Called after the window has closed, so the probe itself cannot meet the injected failure.
    AccountServer_Error* run = AccountServer_Client_Run();
    const AccountServer::DecodedError decoded = AccountServer::DecodeError(run);
    AccountServer_DeleteError(run);
    // Done before the checks and on both paths, so a failing assertion leaves no client behind and
    // the next n starts without one.
    AccountServer_Client_Uninitialize();
    if (threw) {
      // Has to be an ASSERT, since the next line reads the first record.
      ASSERT_EQ(decoded.records.size(), 1u) << "no client may be left after a failed Initialize";
      EXPECT_EQ(decoded.records[0].code, 0x02950003u);
    } else {
      // This also covers a failure that Initialize absorbed: if it returns normally, the client
      // must be usable.
      EXPECT_TRUE(decoded.records.empty()) << AccountServer::FormatDecodedError(decoded);
    }
    // The first n that is never reached lies past the last allocation, so every one before it has
    // been tried.
    if (!injected) break;
  }
}

}  // namespace
}  // namespace ReliabilityTest
