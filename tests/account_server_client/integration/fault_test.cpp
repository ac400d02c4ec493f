// Transport and answer faults over the real libhttp: each ends within the short
// time-outs with an error chain for the caller and the result record untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/log_capture.h"
#include "support/raw_server.h"

namespace IntegrationTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::CloseAfterRequest;
using TestSupport::CloseAtOnce;
using TestSupport::Drip;
using TestSupport::EndlessChunks;
using TestSupport::JsonResponse;
using TestSupport::LogCapture;
using TestSupport::NeverAnswer;
using TestSupport::RawServer;
using TestSupport::RefusingPort;
using TestSupport::Respond;
using TestSupport::SeenRequest;
using TestSupport::WriteThenClose;
using TestSupport::WriteThenWait;
using Codes = std::vector<uint32_t>;
using std::chrono::milliseconds;

// The tenant query against base; the result keeps "untouched" unless it succeeded.
Outcome QueryTenant(const std::string& base, AccountServer_TenantInfo& info,
                    const Common::Retry& retry = {}) {
  // Not const, unlike in the other tests, because the retry rule is put in afterwards. With the
  // default rule the tests expect a single request.
  AccountServer_InfoQuery query = InfoQuery(base, "t1");
  query.retry = retry;
  // Both fields are marked, so that a record filled only halfway before a failure is noticed too.
  info.name = "untouched";
  info.parentId = "untouched";
  return Take(AccountServer_Client_GetTenantInfo(&query, &info));
}

// Puts the status line before the given header lines and the empty line after them. Each header in
// extra must bring its own CRLF; without it the closing CRLF would only end that header and the
// head would stay open.
std::string Head(const std::string& extra) { return "HTTP/1.1 200 OK\r\n" + extra + "\r\n"; }

class FaultTest : public ClientTest {
 protected:
  void SetUp() override {
    Http::Client::Settings settings = QuickSettings();
    // Short enough for the cases that must time out, and scaled so that the others still finish in
    // a slow run.
    settings.requestTimeoutSeconds = 2 * SlowFactor();
    // The limit is 1048576 bytes; the oversized cases announce or stream 2 MiB, which is twice
    // that.
    settings.maxResponseBodyMiB = 1;
    StartClient(settings);
  }
};

// Each script breaks the exchange at a different point, and the second code of the chain must name
// the matching cause.
TEST_F(FaultTest, BrokenExchangesFailWithTheTransportCause) {
  struct Case {
    const char* name;
    RawServer::Script script;
    // Two causes depend on how the script is built. The drip keeps sending, so only a limit on the
    // whole exchange, not one on silence, can end it in time. The announced 2097152 bytes are
    // never sent, only 4096 of them, so the "too large" verdict has to come from the
    // Content-Length header; a client counting received bytes would time out instead.
    uint32_t cause;
  } const cases[] = {
      {"accepted, never answered", NeverAnswer(), HttpCode::kTimedOut},
      {"headers, then silence", WriteThenWait(Head("Content-Length: 100\r\n")),
       HttpCode::kTimedOut},
      {"closed before any answer", CloseAfterRequest(), HttpCode::kTransferFailed},
      {"closed mid-body", WriteThenClose(Head("Content-Length: 100\r\n") + std::string(50, 'x')),
       HttpCode::kTransferFailed},
      {"malformed chunked encoding",
       WriteThenClose(Head("Transfer-Encoding: chunked\r\n") + "ZZ\r\nabc\r\n0\r\n\r\n"),
       HttpCode::kTransferFailed},
      {"not HTTP at all", WriteThenClose("SSH-2.0-OpenSSH\r\n\r\n"), HttpCode::kMalformedAnswer},
      {"drip slower than the time-out",
       Drip(Head("Content-Length: 100000\r\n") + std::string(100000, ' '), 1, milliseconds(100)),
       HttpCode::kTimedOut},
      {"announced body over the limit",
       WriteThenWait(Head("Content-Length: 2097152\r\n") + std::string(4096, ' ')),
       HttpCode::kResponseTooLarge},
      {"chunked body over the limit", EndlessChunks(2u << 20), HttpCode::kResponseTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, as the script is fixed at construction and the request count must
    // start at zero.
    RawServer server(c.script);
    AccountServer_TenantInfo info;
    Outcome outcome = QueryTenant(server.BaseUrl(), info);
    EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, c.cause})) << outcome.Text();
    EXPECT_EQ(info.name, "untouched");
    EXPECT_EQ(info.parentId, "untouched");
    // The request did arrive, and it was not silently sent again after the failure.
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

// The counterpart of the drip case above: an answer in small pieces is put together and accepted
// as long as it ends in time.
TEST_F(FaultTest, ASlowDripWithinTheTimeOutSucceeds) {
  Http::Client::Settings settings = QuickSettings();
  // Replaces the 2 seconds from SetUp, so that a loaded machine can't turn the slow answer into a
  // time-out.
  settings.requestTimeoutSeconds = 60;
  StartClient(settings);
  const std::string body = R"({"name":"dripped","parent_id":"slowly"})";
  RawServer server(Drip(JsonResponse(200, body), 8, milliseconds(20)));
  AccountServer_TenantInfo info;
  Outcome outcome = QueryTenant(server.BaseUrl(), info);
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(info.name, "dripped");
  EXPECT_EQ(info.parentId, "slowly");
}

// Leaves shouldRetry unset, so that the library's own rule decides, and follows the attempts
// through the log, as no server is there to count them.
TEST_F(FaultTest, RefusedConnectionsAreRetriedByTheBuiltInRule) {
  LogCapture log;
  AccountServer_TenantInfo info;
  Common::Retry retry;
  // The first try counts as an attempt: 3 attempts make 2 retries, so the log must show #1 and #2
  // but no #3.
  retry.attempts = 3;
  Outcome outcome = QueryTenant("http://127.0.0.1:" + std::to_string(RefusingPort()), info, retry);
  EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kConnectFailed}))
      << outcome.Text();
  // Record 0 is the general "unavailable" error and record 1 is libhttp's cause. at() throws on a
  // shorter chain, which fails the test instead of reading past the end.
  const AccountServer::ErrorParameter* curlError = outcome.error.records.at(1).Find("curlError");
  ASSERT_NE(curlError, nullptr) << "libhttp's cause carries curl's text";
  EXPECT_FALSE(curlError->text.empty());
  const std::string all = log.All();
  EXPECT_THAT(all, HasSubstr("Schedule retry #'1'"));
  EXPECT_THAT(all, HasSubstr("Schedule retry #'2'"));
  EXPECT_THAT(all, Not(HasSubstr("Schedule retry #'3'")));
  EXPECT_THAT(all, HasSubstr("Reattempts are over"));
  EXPECT_EQ(info.name, "untouched");
}

// Tells attempts from connections and requests. A connection closed at once costs a new connection
// per attempt and never yields a request (3 and 0), while the 502 answers leave the connection
// open, so three requests share one (1 and 3).
TEST_F(FaultTest, AttemptsCountExchangesThatReachTheServer) {
  struct Case {
    const char* name;
    RawServer::Script script;
    int attempts;
    // Only the first code is compared, because the causes below it differ between the closed
    // connections and the HTTP statuses.
    uint32_t head;
    int connections;
    size_t requests;
  } const cases[] = {
      {"closed at once, retried", CloseAtOnce(), 3, Code::kUnavailable, 3, 0},
      {"bad gateway, retried on the kept connection", Answer(JsonResponse(502, "{}")), 3,
       Code::kUnavailable, 1, 3},
      {"server error, not retried", Answer(JsonResponse(500, "{}")), 3, Code::kOtherStatus, 1, 1},
      {"a single attempt", CloseAtOnce(), 1, Code::kUnavailable, 1, 0},
      {"attempts below one still send once", CloseAtOnce(), -5, Code::kUnavailable, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.script);
    AccountServer_TenantInfo info;
    Common::Retry retry;
    // Passed on unchanged, even the -5: the library itself must raise it to one attempt.
    retry.attempts = c.attempts;
    Outcome outcome = QueryTenant(server.BaseUrl(), info, retry);
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.Codes().at(0), c.head) << outcome.Text();
    EXPECT_EQ(server.Connections(), c.connections);
    EXPECT_EQ(server.Requests().size(), c.requests);
  }
}

// A label of 64 bytes cannot be put in a DNS query (63 at most), so the resolver
// fails on the machine itself and no query leaves it, whatever resolver is set up.
TEST_F(FaultTest, AnUnresolvableHostFailsWithinTheBound) {
  AccountServer_TenantInfo info;
  Outcome outcome = QueryTenant("http://" + std::string(64, 'u') + ".invalid", info);
  // A failed name lookup is reported with the same code as a refused connection.
  EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kConnectFailed}))
      << outcome.Text();
  EXPECT_EQ(info.name, "untouched");
}

TEST_F(FaultTest, AnswersThatAreNotTheExpectedJsonAreErrorsNeverCrashes) {
  struct Case {
    const char* name;
    // Held as std::string because the binary case starts with a zero byte; it is built with its
    // length, 4, since a plain C string would end there and repeat the empty body case.
    std::string response;
    // The expected chain from the outermost code inwards; the 404 answer has two because its
    // status lies beneath the general error.
    Codes codes;
  } const cases[] = {
      {"not JSON", JsonResponse(200, "<html>oops</html>"), {Code::kNotJson}},
      {"cut-off JSON", JsonResponse(200, R"({"name":"n",)"), {Code::kNotJson}},
      {"empty body", JsonResponse(200, ""), {Code::kNotJson}},
      {"binary garbage", JsonResponse(200, std::string("\x00\xff\x01{", 4)), {Code::kNotJson}},
      {"root is an array", JsonResponse(200, "[1,2]"), {Code::kNotAsExpected}},
      {"root is a string", JsonResponse(200, "\"name\""), {Code::kNotAsExpected}},
      {"member is a number", JsonResponse(200, R"({"name":5})"), {Code::kNotAsExpected}},
      {"member is an object", JsonResponse(200, R"({"name":{"a":1}})"), {Code::kNotAsExpected}},
      {"invalid UTF-8 in an error answer",
       JsonResponse(404, "\xff\xfe\xc3(\xed\xa0\x80"),
       {Code::kNotAsExpected, Code::kNotFoundStatus}},
  };
  // Takes the text after the last slash as the index: a target ending in "/tenants/4" gets the
  // answer of cases[4]. The table is captured by reference and is declared before the server, so
  // it outlives it.
  RawServer server(Respond([&cases](const SeenRequest& request) {
    // The id names the case to answer.
    return cases[std::stoul(request.target.substr(request.target.rfind('/') + 1))].response;
  }));
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Sends the row's index as the tenant id, which is why this test does not use QueryTenant with
    // its fixed "t1".
    const AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), std::to_string(i));
    AccountServer_TenantInfo info;
    info.name = "untouched";
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
    EXPECT_EQ(outcome.Codes(), cases[i].codes) << outcome.Text();
    EXPECT_EQ(info.name, "untouched");
  }
}

TEST_F(FaultTest, InvalidUtf8InsideJsonTextArrivesAsTheSameBytes) {
  const std::string odd = "\xff\xfe\xc3(\xed\xa0\x80";
  // The JSON is joined by hand, so that the bytes go out raw and no JSON writer can escape or
  // replace them first.
  RawServer server(Answer(JsonResponse(200, "{\"name\":\"" + odd + "\",\"parent_id\":\"p\"}")));
  AccountServer_TenantInfo info;
  Outcome outcome = QueryTenant(server.BaseUrl(), info);
  if (outcome.failed) {
    // Refusing it is as good as passing it on, as long as it is the parse failure.
    EXPECT_EQ(outcome.Codes(), Codes{Code::kNotJson}) << outcome.Text();
  } else {
    // Exact equality: a name with substitute characters in place of the odd bytes, or one cut
    // short, fails.
    EXPECT_EQ(info.name, odd);
  }
}

}  // namespace
}  // namespace IntegrationTest
