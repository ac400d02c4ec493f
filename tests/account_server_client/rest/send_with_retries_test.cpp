// The retry loop: attempt counts, the built-in rule and the host's filter with the
// status error it receives, the log lines, and the pause between attempts.
#include "rest/send_with_retries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "api/global_instance.h"
#include "error_bytes.h"
#include "errors/utf.h"
#include "http_objects/simple_request.h"
#include "rest_fixture.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;
using ::testing::HasSubstr;

// Queues replies in a fake HTTP layer, makes a client call that goes through the retry loop, then
// compares the returned error chain, the recorded requests and the captured log lines. Replies are
// queued before the call, one for each exchange the test expects. Filters that inspect their error
// copy it with See, so the checks can run after the call returns. FakeHttp::Reset starts the
// request count afresh but leaves the captured lines, so a test with several calls counts lines
// across all of them. The last test skips the public client call and drives the loop with its own
// sleeper.
constexpr char kUrl[] = "http://as.test/api/account_server/v2/tenants/t1";
// Compared as a whole with the function name in captured lines, so a change to the parameter list
// of SendWithRetries must be repeated here.
constexpr char kSignature[] =
    "Common::Error AccountServer::SendWithRetries(const Common::LineTag&, const std::string&, "
    "Http::Client::RequestSession&, Http::Request&, const Common::Retry&, "
    "std::unique_ptr<Http::Response>&)";

// What a filter saw, read through the record's operations.
struct SeenError {
  uint32_t code = 0;
  uint64_t site = 0;
  int32_t line = 0;
  std::string function;
  std::string message;
  std::string uri;
  uint64_t status = 0;
  bool hasCause = false;
};

// Copies the head record into plain values, because the filter gets the error by reference and the
// tests look at it after the call has ended. An error without records gives the zero and empty
// defaults.
SeenError See(const Common::Error& error) {
  SeenError seen;
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return seen;
  seen.code = head->code;
  seen.site = head->site;
  seen.line = head->line;
  seen.function = head->function != nullptr ? head->function : "";
  // The record writes its message as UTF-16; converting it lets the tests compare with ordinary
  // string literals.
  std::u16string message;
  head->ops->message(message, head);
  seen.message = Common::Utf16ToUtf8(message);
  const char* uri = head->ops->text(head, "uri");
  seen.uri = uri != nullptr ? uri : "";
  seen.status = head->ops->number(head, "status");
  // True when a second record follows the head, as with a transport failure wrapped in a client
  // error.
  seen.hasCause = head->next != nullptr;
  return seen;
}

class SendWithRetriesTest : public RestFixture {
 protected:
  // Makes one public call with the given retry settings and returns its decoded error chain,
  // outermost record first. An empty vector means the call succeeded.
  std::vector<DecodedRecord> Tenant(const Common::Retry& retry) {
    AccountServer_InfoQuery query = Query();
    query.retry = retry;
    AccountServer_TenantInfo tenant;
    return TakeChain(AccountServer_Client_GetTenantInfo(&query, &tenant));
  }

  // Compares a captured line field by field. The number is a source line in kRestApiFile, so
  // moving the log statements there means updating the numbers passed here.
  void ExpectLine(const CapturedLine& line, int32_t level, int32_t number,
                  const std::string& text) {
    EXPECT_EQ(line.module, "account_server_client");
    EXPECT_EQ(line.level, level);
    EXPECT_EQ(line.file, kRestApiFile);
    EXPECT_EQ(line.function, kSignature);
    EXPECT_EQ(line.line, number);
    EXPECT_EQ(line.text, text);
  }

  // Checks the line written when the attempts are used up. The text is long, so its fixed opening,
  // the cause's code and message, and the closing quote are checked rather than the whole. The
  // code is printed without its leading zero here: 0x02950004 appears as 0x2950004.
  void ExpectFinalLine(const CapturedLine& line) {
    const std::string start =
        std::string(
            "Reattempts are over, request finished with error 'Error 0x2950004: The account "
            "server is not available. Request: GET ") +
        kUrl + " HTTP/1.1\n| line: 0x6d1e8d889cd9ee0c\n| file: " + kRestApiFile +
        ":224\n| function: GetInfoJson\n";
    EXPECT_EQ(line.level, 4);
    EXPECT_EQ(line.line, 178);
    EXPECT_EQ(line.function, kSignature);
    EXPECT_EQ(line.text.substr(0, start.size()), start);
    EXPECT_THAT(line.text, HasSubstr("|\n| error 0x7e570001: connection refused"));
    EXPECT_EQ(line.text.back(), '\'');
  }
};

// Three attempts are one first exchange and two retries. Each retry logs a schedule line and a
// retrying line, and the end adds one more: 2 * 2 + 1 = 5.
TEST_F(SendWithRetriesTest, UnreachableServerIsTriedAttemptsTimes) {
  for (int i = 0; i < 3; ++i) FakeHttp::PushReply(Unreachable());
  Common::Retry retry;
  retry.attempts = 3;
  const std::vector<DecodedRecord> chain = Tenant(retry);
  EXPECT_EQ(Requests().size(), 3u);
  ASSERT_EQ(Codes(chain), (std::vector<uint32_t>{0x02950004, 0x7E570001}));
  ExpectRestRecord(chain[0], 0x02950004, 224, "GetInfoJson");

  const std::vector<CapturedLine> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  const std::string url = kUrl;
  // Retries are numbered from 1, so retry 1 is the second exchange. The schedule line is written
  // even when the delay is 0.
  ExpectLine(lines[0], 2, 186, "Schedule retry #'1' for '" + url + "' in 0 seconds");
  ExpectLine(lines[1], 2, 190, "Retrying '" + url + "'...");
  ExpectLine(lines[2], 2, 186, "Schedule retry #'2' for '" + url + "' in 0 seconds");
  ExpectLine(lines[3], 2, 190, "Retrying '" + url + "'...");
  ExpectFinalLine(lines[4]);
}

TEST_F(SendWithRetriesTest, OneAttemptOrFewerMeansOneExchange) {
  // INT_MIN catches arithmetic on the count before it is compared: subtracting one from it would
  // overflow.
  for (const int32_t attempts : {1, 0, -1, INT_MIN}) {
    SCOPED_TRACE(attempts);
    // Without the reset the request count would grow from pass to pass, and the check for one
    // request would fail on the second.
    FakeHttp::Reset();
    FakeHttp::PushReply(Unreachable());
    Common::Retry retry;
    retry.attempts = attempts;
    EXPECT_EQ(Codes(Tenant(retry)), (std::vector<uint32_t>{0x02950004, 0x7E570001}));
    EXPECT_EQ(Requests().size(), 1u);
  }
  const std::vector<CapturedLine> lines = Lines();
  // One final line from each of the four passes and no schedule lines, since no pass retried.
  ASSERT_EQ(lines.size(), 4u);
  for (const CapturedLine& line : lines) ExpectFinalLine(line);
}

TEST_F(SendWithRetriesTest, BuiltInRuleRetriesOnlyUnreachableAndBadGateway) {
  Common::Retry retry;
  retry.attempts = 5;
  // The 502 is retried and the 200 ends the loop, leaving a schedule line and a retrying line but
  // no final line, as the call succeeded.
  FakeHttp::PushReply(Reply::Response(502, ""));
  FakeHttp::PushReply(Reply::Response(200, R"({"name":"n"})"));
  EXPECT_TRUE(Tenant(retry).empty());
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Lines().size(), 2u);

  // Five attempts are allowed, yet one request is sent: the built-in rule turns these statuses
  // down at the first answer.
  for (const uint16_t status : {404, 500, 503, 400}) {
    SCOPED_TRACE(status);
    FakeHttp::Reset();
    FakeHttp::PushReply(Reply::Response(status, ""));
    EXPECT_FALSE(Tenant(retry).empty());
    EXPECT_EQ(Requests().size(), 1u);
  }
  EXPECT_EQ(Lines().size(), 2u) << "no line for a failure that is not retried";
}

TEST_F(SendWithRetriesTest, FilterReceivesTheStatusError) {
  std::vector<SeenError> seen;
  Common::Retry retry;
  retry.attempts = 3;
  // Returning false ends the loop after the first exchange, although three attempts are allowed.
  retry.shouldRetry = [&](const Common::Error& error) {
    seen.push_back(See(error));
    return false;
  };
  FakeHttp::PushReply(Reply::Response(503, "down"));
  const std::vector<DecodedRecord> chain = Tenant(retry);
  EXPECT_EQ(Codes(chain), std::vector<uint32_t>{0x02950001}) << "the exchange's own error";
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_TRUE(Lines().empty());
  ASSERT_EQ(seen.size(), 1u);
  // The filter is given a status error built for it, code 0x02470012, while the caller receives
  // the exchange's own 0x02950001.
  EXPECT_EQ(seen[0].code, 0x02470012u);
  EXPECT_EQ(seen[0].site, RestSite(164));
  EXPECT_EQ(seen[0].line, 164);
  EXPECT_EQ(seen[0].function, "SendWithRetries");
  // The message ends with the status number, a line break and the response body, here "down".
  EXPECT_EQ(seen[0].message,
            std::string("HTTP request failure for URL \"") + kUrl +
                "\".\n Server response code: \"503 - Service Unavailable: This is mostly caused "
                "by service configuration errors which prevents the service from successful "
                "start up\".\n Server response message: 503\ndown");
  EXPECT_EQ(seen[0].uri, kUrl);
  EXPECT_EQ(seen[0].status, 503u);
  EXPECT_FALSE(seen[0].hasCause);
}

TEST_F(SendWithRetriesTest, StatusMessagesAndCodes) {
  // Pairs a status with the code and text the filter should see. 418 and 302 have no entry of
  // their own in the loop's mapping and share 0x02470013, but the text still carries their number.
  // 503 is covered by the test above.
  const struct {
    uint16_t status;
    uint32_t code;
    std::string message;
  } cases[] = {
      {400, 0x0247000A, "400 - Bad Request: Some content in the request was invalid"},
      {401, 0x0247000B, "401 - Unauthorized: User must authenticate before making a request"},
      {403, 0x0247000C, "403 - Forbidden: Policy does not allow current user to do this operation"},
      {404, 0x0247000D, "404 - Not Found: The requested resource could not be found"},
      {405, 0x0247000E, "405 - Method Not Allowed: Method is not valid for this endpoint"},
      {409, 0x0247000F,
       "409 - Conflict: This operation conflicted with another operation on this resource"},
      {413, 0x02470010,
       "413 - Request Entity Too Large: The request is larger than the server is willing or "
       "able to process"},
      {415, 0x02470011,
       "415 - Unsupported Media Type: The request entity has a media type which the server or "
       "resource does not support"},
      {429, 0x0247001B,
       "429 - Too Many Requests: Too many requests were sent in a given amount of time."},
      {500, 0x02470017, "500 - Internal Server Error"},
      {502, 0x02470015, "502 - Bad Gateway"},
      {504, 0x02470016, "504 - Gateway Timeout"},
      {418, 0x02470013, "418 - Unknown HTTP Error"},
      {302, 0x02470013, "302 - Unknown HTTP Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::vector<SeenError> seen;
    Common::Retry retry;
    // The attempts stay at their default, and the filter is still asked once.
    retry.shouldRetry = [&](const Common::Error& error) {
      seen.push_back(See(error));
      return false;
    };
    FakeHttp::PushReply(Reply::Response(c.status, ""));
    Tenant(retry);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, c.code);
    // Matching up to the closing quote makes sure that nothing follows the expected text, which
    // matters for short ones such as "502 - Bad Gateway".
    EXPECT_THAT(seen[0].message, HasSubstr("Server response code: \"" + c.message + "\".\n"));
    EXPECT_EQ(seen[0].status, c.status);
  }
}

TEST_F(SendWithRetriesTest, FilterSeesTheLastResponseOrTheFailure) {
  std::vector<SeenError> seen;
  Common::Retry retry;
  retry.attempts = 3;
  retry.shouldRetry = [&](const Common::Error& error) {
    seen.push_back(See(error));
    return true;
  };
  // A first exchange without response gives the filter the exchange's error itself.
  FakeHttp::PushReply(Unreachable());
  FakeHttp::PushReply(Reply::Response(503, ""));
  // The third exchange brings no response, so the 503 from the second is the latest one the loop
  // holds. The filter sees that status error, while the caller gets the chain of the third
  // exchange.
  FakeHttp::PushReply(Unreachable());
  const std::vector<DecodedRecord> chain = Tenant(retry);
  EXPECT_EQ(Codes(chain), (std::vector<uint32_t>{0x02950004, 0x7E570001}));
  EXPECT_EQ(Requests().size(), 3u);
  // Three calls for three exchanges: the filter is asked after the last one too, when no attempt
  // is left.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].code, 0x02950004u);
  EXPECT_TRUE(seen[0].hasCause);
  EXPECT_EQ(seen[1].code, 0x02470012u);
  EXPECT_EQ(seen[2].code, 0x02470012u) << "the 503 response is still held";
  EXPECT_EQ(seen[2].status, 503u);
  EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(SendWithRetriesTest, FilterExceptionsPassThrough) {
  Common::Retry retry;
  retry.attempts = 3;
  retry.shouldRetry = [](const Common::Error&) -> bool { throw std::logic_error("filter"); };
  FakeHttp::PushReply(Reply::Response(500, ""));
  AccountServer_InfoQuery query = Query();
  query.retry = retry;
  AccountServer_TenantInfo tenant;
  // The exception leaves through the public call instead of becoming an error handle, and no
  // second request is sent.
  EXPECT_THROW(AccountServer_Client_GetTenantInfo(&query, &tenant), std::logic_error);
  EXPECT_EQ(Requests().size(), 1u);
}

// The later attempts run at once after the Stop, so the call ends with the chain and
// the final line it gets when it does not pause at all.
TEST_F(SendWithRetriesTest, AStopDuringAPauseEndsItWithTheChainOfACallWithoutPauses) {
  struct Run {
    std::string bytes;
    std::vector<CapturedLine> lines;
  };
  // Runs one call on its own thread and returns its serialized error with the lines that this call
  // logged.
  const auto run = [this](uint32_t delaySeconds, bool stopInThePause) {
    FakeHttp::Reset();
    for (int i = 0; i < 3; ++i) FakeHttp::PushReply(Unreachable());
    std::promise<void> pausing;
    bool first = true;
    AccountServer_InfoQuery query = Query();
    query.retry.attempts = 3;
    query.retry.delaySeconds = delaySeconds;
    // Judged right before the first pause; the built-in rule's answer.
    query.retry.shouldRetry = [&](const Common::Error& error) {
      // The filter runs once per exchange, but a promise can be fulfilled only once; a second
      // set_value would throw.
      if (std::exchange(first, false)) pausing.set_value();
      return error.FindCode(0x02950004).IsFailure();
    };
    // Lines from earlier runs are still in the capture, so this count marks where the new ones
    // begin. It is taken before the thread starts.
    const size_t linesBefore = Lines().size();
    // The async policy forces a separate thread. A deferred call would not start until get, and
    // the wait for the first pause would never end.
    std::future<std::string> call = std::async(std::launch::async, [&] {
      AccountServer_TenantInfo tenant;
      AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &tenant);
      const std::string bytes = HandleBytes(error);
      AccountServer_DeleteError(error);
      return bytes;
    });
    pausing.get_future().wait();
    if (stopInThePause) AccountServer_DeleteError(AccountServer_Client_Stop());
    // The limit lies below the 4 second delay, so a pause that ignores the Stop fails here. Two
    // full pauses would take 8 seconds.
    EXPECT_EQ(call.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "still pausing after the Stop";
    // Braced initializers are evaluated from left to right, so get has joined the result before
    // the lines are read and none are missed.
    Run result{call.get(), Lines()};
    result.lines.erase(result.lines.begin(), result.lines.begin() + linesBefore);
    EXPECT_EQ(Requests().size(), 3u);
    return result;
  };
  AccountServer_DeleteError(AccountServer_Client_Run());  // an earlier Uninitialize ended pauses
  const Run stopped = run(4, true);
  // Comes second because the client stays stopped after the first run; with a delay of 0 there is
  // no pause for that to affect.
  const Run unpaused = run(0, false);
  EXPECT_FALSE(stopped.bytes.empty());
  EXPECT_EQ(stopped.bytes, unpaused.bytes);
  ASSERT_EQ(stopped.lines.size(), 5u);
  ASSERT_EQ(unpaused.lines.size(), 5u);
  EXPECT_EQ(stopped.lines[0].text,
            "Schedule retry #'1' for '" + std::string(kUrl) + "' in 4 seconds");
  // The schedule lines name different delays, 4 and 0 seconds, so the final lines are the ones
  // compared.
  EXPECT_EQ(stopped.lines[4].text, unpaused.lines[4].text);
}

// The loop driven directly, with a sleeper that records instead of pausing.
TEST_F(SendWithRetriesTest, PausesDelaySecondsBeforeEachFurtherAttempt) {
  const std::unique_ptr<AccountServer::RequestSession> session =
      AccountServer::GlobalInstance()->CreateSession(Http::Client::SessionSettings());
  const Common::LineTag tag{0x6D1E8D8800000001, "f", "g", 1};
  for (const uint32_t delay : {7u, 0u}) {
    SCOPED_TRACE(delay);
    for (int i = 0; i < 3; ++i) FakeHttp::PushReply(Unreachable());
    Common::Retry retry;
    retry.attempts = 3;
    retry.delaySeconds = delay;
    std::vector<uint32_t> sleeps;
    AccountServer::SimpleRequest request("http://h/x", Http::Method::Get,
                                         AccountServer::HeaderMap());
    std::unique_ptr<Http::Response> response;
    const Common::Error error =
        AccountServer::SendWithRetries(tag, "http://h/x", *session, request, retry, response,
                                       [&](uint32_t seconds) { sleeps.push_back(seconds); });
    EXPECT_EQ(error.GetCode(), 0x02950004u);
    // Two sleeps for three attempts: none before the first exchange or after the last. A delay of
    // 0 still reaches the sleeper, as a call with 0.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{delay, delay}));
  }
  const std::vector<CapturedLine> lines = Lines();
  // Five lines per pass. Index 7 is therefore the third line of the second pass, the schedule line
  // of its second retry.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].text, "Schedule retry #'1' for 'http://h/x' in 7 seconds");
  EXPECT_EQ(lines[7].text, "Schedule retry #'2' for 'http://h/x' in 0 seconds");
}

}  // namespace
}  // namespace RestTest
