// One exchange: the status classification, its messages and causes, transport
// failures, and what the response holder keeps.
#include "rest/request_execution.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "api/global_instance.h"
#include "error_bytes.h"
#include "http_objects/simple_request.h"
#include "rest_fixture.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;

// Checks how one HTTP exchange ends as a success or an error chain. The first tests go through an
// entry point: Unregister queues one reply, makes the call and hands back the decoded chain. The
// later ones call ExecuteRequest directly, with a session, a request and a response holder that
// live across several exchanges, to see what each exchange leaves in the holder. The request line
// below is quoted in the failure messages, so it has to match what Unregister sends.
constexpr char kDeleteLine[] = "DELETE http://as.test/api/account_server/v2/clients/c HTTP/1.1";

class RequestExecutionTest : public RestFixture {
 protected:
  // Unregistration is the plainest single exchange.
  std::vector<DecodedRecord> Unregister(Reply reply) {
    FakeHttp::PushReply(reply);
    AccountServer_UnregisterAuthClientParams params;
    // Base URL and client id are spelled out in kDeleteLine, so a change here needs the same
    // change there.
    params.baseUrl = kBase;
    params.clientId = "c";
    params.authorization = "Bearer x";
    return TakeChain(AccountServer_Client_UnregisterAuthClient(&params));
  }
};

struct StatusCase {
  uint16_t status;
  std::string body;
  // Outermost record first, so codes[0] is the status error and a second entry is its cause.
  std::vector<uint32_t> codes;  // empty: success
  // The status alone when the body is empty, otherwise status, line break and body, as in
  // "400\nbad".
  std::string responseText;     // as quoted in the message
};

TEST_F(RequestExecutionTest, ClassifiesStatuses) {
  // Only 200 to 299 succeeds; 199 and 300 test both edges. 400, 401 with 403, 404 and 502 have
  // codes of their own, and the other failures here share 0x02950001. That includes 503, which is
  // not treated like 502, and a 409 whose body gives no known reason.
  const StatusCase cases[] = {
      {200, "", {}, ""},
      {201, "{}", {}, ""},
      {204, "", {}, ""},
      {299, "x", {}, ""},
      {199, "", {0x02950001}, "199"},
      {300, "", {0x02950001}, "300"},
      {400, "bad", {0x02950002}, "400\nbad"},
      {401, "", {0x02950015, 0x00040014}, "401"},
      {403, "", {0x02950015, 0x00040014}, "403"},
      {404, "x", {0x0295002E}, "404\nx"},
      {409, "not json", {0x02950001}, "409\nnot json"},
      {500, "", {0x02950001}, "500"},
      {502, "", {0x02950004}, "502"},
      {503, "{\"a\":1}", {0x02950001}, "503\n{\"a\":1}"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.status);
    const std::vector<DecodedRecord> chain = Unregister(Reply::Response(c.status, c.body));
    ASSERT_EQ(Codes(chain), c.codes);
    // A success has no records, so the reads of chain[0] below would be out of range.
    if (c.codes.empty()) continue;
    // The head carries the entry point's line, whatever the status was.
    ExpectRestRecord(chain[0], c.codes[0], 298, "UnregisterAuthClient");
    EXPECT_EQ(chain[0].message, std::string("The account server HTTP request failed. Request: ") +
                                    kDeleteLine + ", response: " + c.responseText);
    EXPECT_EQ(chain[0].numbers.at("HttpStatus"), c.status);
  }
}

TEST_F(RequestExecutionTest, AccessDeniedCauseHasItsOwnSite) {
  const std::vector<DecodedRecord> chain = Unregister(Reply::Response(403, ""));
  ASSERT_EQ(chain.size(), 2u);
  ExpectRestRecord(chain[1], 0x00040014, 96, "CheckHttpError");
  // RestSite(96) gives this same value, since its offset of 96 cancels out; the literal pins the
  // helper's base.
  EXPECT_EQ(chain[1].site, 0x6D1E8D889CD9ED8CULL);
  EXPECT_EQ(chain[1].message, "Access to the file is denied.");
}

TEST_F(RequestExecutionTest, TransportFailuresBecomeUnavailableWithTheirCause) {
  // All three ways of failing must end in the same chain. The second has a different text, which
  // is not compared; only the cause's code is.
  const Reply failures[] = {Unreachable(), Reply::ThrowError({{0x7E570001, 0, "refused"}}),
                            Unreachable().Later()};
  for (const Reply& failure : failures) {
    const std::vector<DecodedRecord> chain = Unregister(failure);
    ASSERT_EQ(Codes(chain), (std::vector<uint32_t>{0x02950004, 0x7E570001}));
    ExpectRestRecord(chain[0], 0x02950004, 298, "UnregisterAuthClient");
    // No response arrived, so the message ends after the request line.
    EXPECT_EQ(chain[0].message,
              std::string("The account server is not available. Request: ") + kDeleteLine);
  }
}

TEST_F(RequestExecutionTest, CompletionWithoutResponseIsAnError) {
  const std::vector<DecodedRecord> chain = Unregister(Reply::SuccessWithoutResponse());
  ASSERT_EQ(Codes(chain), std::vector<uint32_t>{0x0295002B});
  EXPECT_EQ(chain[0].message, std::string("No response for request: ") + kDeleteLine);
}

// The server's reason decides a 409 between "already registered" and a plain failure.
TEST_F(RequestExecutionTest, ConflictReasons) {
  // The first member holding a non-empty string decides. An empty or numeric "error" is passed
  // over and "reason" is read, but "Other" in "error" settles the matter even if "reason" would
  // match. The comparison is exact and respects case, and the reason must sit directly in a
  // top-level object.
  const struct {
    std::string body;
    uint32_t code;
  } cases[] = {
      {R"({"error":"ReasonClientAlreadyRegistered"})", 0x0295002D},
      {R"({"reason":"ReasonClientAlreadyRegistered"})", 0x0295002D},
      {R"({"code":"ReasonClientAlreadyRegistered"})", 0x0295002D},
      {R"({"error":"","reason":"ReasonClientAlreadyRegistered"})", 0x0295002D},
      {R"({"error":"Other","reason":"ReasonClientAlreadyRegistered"})", 0x02950001},
      {R"({"error":"reasonclientalreadyregistered"})", 0x02950001},
      {R"({"error":7,"reason":"ReasonClientAlreadyRegistered"})", 0x0295002D},
      {R"({"error":{"x":"ReasonClientAlreadyRegistered"}})", 0x02950001},
      {R"(["ReasonClientAlreadyRegistered"])", 0x02950001},
      {R"("ReasonClientAlreadyRegistered")", 0x02950001},
      {"ReasonClientAlreadyRegistered", 0x02950001},
      {"", 0x02950001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::vector<DecodedRecord> chain = Unregister(Reply::Response(409, c.body));
    EXPECT_EQ(Codes(chain), std::vector<uint32_t>{c.code});
  }
}

// The holder is driven directly to see what it keeps between exchanges.
class ResponseHolderTest : public RestFixture {
 protected:
  void SetUp() override {
    RestFixture::SetUp();
    // The global instance is set up by the base SetUp, so the session can only be created after
    // it.
    session_ = AccountServer::GlobalInstance()->CreateSession(Http::Client::SessionSettings());
  }
  void TearDown() override {
    // The base TearDown shuts the client down and expects each session to be deleted by then, so
    // this one has to go first.
    session_.reset();
    RestFixture::TearDown();
  }

  // The tests using this tag compare codes only, so its values have no effect on them.
  const Common::LineTag tag_{0x6D1E8D8800000001, "f", "g", 1};
  std::unique_ptr<AccountServer::RequestSession> session_;
};

TEST_F(ResponseHolderTest, FailedExchangeKeepsTheEarlierResponse) {
  const auto request = AccountServer::CreateStringRequest("http://as.test/p", Http::Method::Post,
                                                          {{"A", "1"}}, "body");
  std::unique_ptr<Http::Response> response;
  FakeHttp::PushReply(Reply::Response(503, "first"));
  EXPECT_EQ(AccountServer::ExecuteRequest(tag_, *session_, *request, response).GetCode(),
            0x02950001u);
  // Kept to show by address that the next exchange leaves the same object in place.
  const Http::Response* first = response.get();
  ASSERT_NE(first, nullptr);

  FakeHttp::PushReply(Unreachable());
  EXPECT_EQ(AccountServer::ExecuteRequest(tag_, *session_, *request, response).GetCode(),
            0x02950004u);
  // A transport failure does not touch the holder, so a filled holder is no proof that the last
  // exchange got a response.
  EXPECT_EQ(response.get(), first);
  EXPECT_EQ(AccountServer::FormatResponse(*response), "503\nfirst");

  FakeHttp::PushReply(Reply::SuccessWithoutResponse());
  EXPECT_EQ(AccountServer::ExecuteRequest(tag_, *session_, *request, response).GetCode(),
            0x0295002Bu);
  // A completion without a response does clear the holder, unlike the transport failure above; it
  // must not be dereferenced after this error.
  EXPECT_EQ(response, nullptr);
}

TEST_F(ResponseHolderTest, ThePreparedRequestCanBeSentAgainAndAgain) {
  const auto request = AccountServer::CreateStringRequest(
      "http://as.test/p?q=1", Http::Method::Post, {{"A", "1"}, {"B", "2"}}, "payload");
  std::unique_ptr<Http::Response> response;
  for (int i = 0; i < 3; ++i) {
    // No reply is queued, and the fake then answers with a success of its own.
    EXPECT_FALSE(AccountServer::ExecuteRequest(tag_, *session_, *request, response).IsFailure());
  }
  const std::vector<FakeHttp::SentRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const FakeHttp::SentRequest& sent : requests) {
    EXPECT_EQ(sent.body, "payload");
    EXPECT_EQ(sent.url, "http://as.test/p?q=1");
    EXPECT_EQ(sent.method, Http::Method::Post);
    EXPECT_EQ(sent.version, Http::Version::Http11);
    // Resending keeps the request's id, so the three records share it.
    EXPECT_EQ(sent.id, request->GetId());
    EXPECT_EQ(HeadersOf(sent), (Headers{{"A", "1"}, {"B", "2"}}));
  }
  // "payload" has 7 bytes; sending must not use up the body, or the later sends would go out
  // empty.
  EXPECT_EQ(request->GetBody().Size(), 7u);
}

}  // namespace
}  // namespace RestTest
