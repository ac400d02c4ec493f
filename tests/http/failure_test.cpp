// Requests libhttp refuses before sending, and exchanges that fail on the way:
// refused connection, no answer, early close, oversized body, unreadable body.
#include <gtest/gtest.h>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Answer;
using TestSupport::CloseAfterRequest;
using TestSupport::CloseAtOnce;
using TestSupport::HttpResponse;
using TestSupport::NeverAnswer;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::RefusingPort;

// Each test provokes a failure, nearly always against a local server, and checks the error in the
// outcome of Send: its code, and in places its parameters or its cause. The server's counts of
// connections and requests show whether a request was stopped before sending, sent once or tried
// again. Limits on time, attempts and body size go into the settings before StartClient, and a
// session can bring its own time-out. Tables also hold the accepted side of a limit where there is
// one.
class FailureTest : public LibHttpTest {};

TEST_F(FailureTest, RefusesBadRequestsWithoutSendingAnything) {
  // Each case spoils one thing in a complete POST, so the expected code can be traced to that
  // change. The NUL case passes the length 3, because a string built from the literal alone would
  // end after "v" and be a valid value.
  struct Case {
    const char* name;
    std::function<void(TestRequest&)> spoil;
    uint32_t code;
  } const cases[] = {
      {"CR LF in a value", [](TestRequest& r) { r.GetHeaders().Set("X-A", "v\r\nX-Injected: 1"); },
       Code::kInvalidHeader},
      {"LF in a value", [](TestRequest& r) { r.GetHeaders().Set("X-A", "v\nw"); },
       Code::kInvalidHeader},
      {"NUL in a value", [](TestRequest& r) { r.GetHeaders().Set("X-A", std::string("v\0w", 3)); },
       Code::kInvalidHeader},
      {"CR in a name", [](TestRequest& r) { r.GetHeaders().Set("X\rA", "v"); },
       Code::kInvalidHeader},
      {"no host", [](TestRequest& r) { r.GetUri().SetAuthority(Http::UriAuthority()); },
       Code::kInvalidUrl},
      {"line break in the path",
       [](TestRequest& r) {
         Http::UriPath path;
         // Written out unchanged, this path would end the request line early and add a header line
         // of its own.
         path.path = "/a HTTP/1.1\r\nX-Injected: 1\r\n";
         r.GetUri().SetPath(path);
       },
       Code::kInvalidUrl},
      {"scheme that is not HTTP", [](TestRequest& r) { r.GetUri().SetScheme("file"); },
       Code::kInvalidUrl},
      {"method code 16", [](TestRequest& r) { r.SetMethod(static_cast<Method>(16)); },
       Code::kUnsupportedMethod},
  };
  StartClient();
  RawServer server(Answer(HttpResponse(200, "")));
  SessionPtr session = CreateSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new request for each case, since Send takes it over and a spoiled one must not leak into
    // the next case.
    auto request = MakeRequest(Method::Post, server.Port(), "/x");
    SetBodyText(*request, {"body"});
    c.spoil(*request);
    Outcome outcome = Send(*session, std::move(request));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    EXPECT_FALSE(outcome.response);
  }
  // Checked once after the loop, so the counts cover all the cases: one connection made by any of
  // them fails the test.
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FailureTest, RefusedConnectionNamesUrlAndCurlResult) {
  StartClient();
  SessionPtr session = CreateSession();
  uint16_t port = RefusingPort();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, port, "/gone", "a=b"));
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.error.GetCode(), Code::kConnectFailed);
  // The URL in the error is complete, with the port and the query, although the request was built
  // from separate parts.
  EXPECT_EQ(TextParameter(outcome.error, "url"),
            "http://127.0.0.1:" + std::to_string(port) + "/gone?a=b");
  EXPECT_EQ(NumberParameter(outcome.error, "curlCode"), 7u);  // CURLE_COULDNT_CONNECT
  EXPECT_NE(TextParameter(outcome.error, "curlError"), "<none>");
  EXPECT_EQ(TextParameter(outcome.error, "$module"), "libhttp");
  // The names come as one list, so adding, renaming or reordering a parameter in the library fails
  // here.
  EXPECT_STREQ(outcome.error.GetHead()->ops->names(outcome.error.GetHead()),
               "url,curlError,curlCode,$module");
  EXPECT_FALSE(Message(outcome.error).empty());
}

TEST_F(FailureTest, ServerThatNeverAnswersTimesOut) {
  Http::Client::Settings settings;
  // One second keeps the test short; the server never answers, so the call lasts as long as this
  // limit.
  settings.requestTimeoutSeconds = 1;
  StartClient(settings);
  RawServer server(NeverAnswer());
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/slow"));
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.error.GetCode(), Code::kTimedOut) << Message(outcome.error);
  // The server did receive the request, so the time ran out while waiting for the answer and not
  // while connecting.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(FailureTest, SessionTimeOutOverridesClients) {
  Http::Client::Settings settings;
  // Far above the session's 1 second: if the session's value were ignored, the test would hang for
  // ten minutes instead of ending with a wrong code.
  settings.requestTimeoutSeconds = 600;
  StartClient(settings);
  RawServer server(NeverAnswer());
  Http::Client::SessionSettings sessionSettings;
  sessionSettings.requestTimeoutSeconds = 1;
  SessionPtr session = CreateSession(sessionSettings);
  EXPECT_EQ(Send(*session, MakeRequest(Method::Get, server.Port(), "/")).error.GetCode(),
            Code::kTimedOut);
}

TEST_F(FailureTest, RequestThatReachedTheServerIsNotRetried) {
  Http::Client::Settings settings;
  settings.connectionAttempts = 3;
  StartClient(settings);
  RawServer server(CloseAfterRequest());
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Post, server.Port(), "/once"));
  EXPECT_EQ(outcome.error.GetCode(), Code::kTransferFailed) << Message(outcome.error);
  // Three attempts are allowed but one is made. The server has read the POST and may have acted on
  // it, so sending it again could carry it out twice.
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(FailureTest, FailureBeforeSendingIsRetriedUpToTheAttempts) {
  // A TLS handshake that the peer cuts off: no request byte has left.
  Http::Client::Settings settings;
  settings.connectionAttempts = 3;
  StartClient(settings);
  RawServer server(CloseAtOnce());
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/", "", "https"));
  EXPECT_TRUE(outcome.error.IsFailure());
  // The first try counts as an attempt: a setting of 3 gives three connections in all, not one and
  // three more.
  EXPECT_EQ(server.Connections(), 3);
}

TEST_F(FailureTest, ConnectionClosedMidBodyFails) {
  StartClient();
  RawServer server([](Peer& connection) {
    if (connection.ReadRequest()) {
      // Announces 100 bytes but sends 10, after which the handler returns.
      connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    }
  });
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/cut"));
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.error.GetCode(), Code::kTransferFailed) << Message(outcome.error);
  EXPECT_EQ(NumberParameter(outcome.error, "curlCode"), 18u);  // CURLE_PARTIAL_FILE
  // The 10 bytes that did arrive are not handed over as a response.
  EXPECT_FALSE(outcome.response);
}

// Encodes a body in pieces of at most 64 KiB, each after its length in hexadecimal, and ends with
// the zero-length chunk. A body of 1 MiB becomes 16 pieces headed 10000, and one byte more adds a
// 17th headed 1. An empty body leaves just the closing chunk. The total is never announced, so the
// receiver can notice an oversized body only by counting as it reads.
std::string Chunked(const std::string& body) {
  std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const size_t piece = 64 * 1024;
  for (size_t at = 0; at < body.size(); at += piece) {
    std::string part = body.substr(at, piece);
    char size[16];
    snprintf(size, sizeof(size), "%zx\r\n", part.size());
    wire += size + part + "\r\n";
  }
  return wire + "0\r\n\r\n";
}

TEST_F(FailureTest, ResponseBodyLimitIsEnforcedWhileReceiving) {
  // 1 << 20 is 1,048,576 bytes, exactly the 1 MiB set below. The limit is inclusive: this size
  // passes and one byte more fails.
  const std::string atLimit(1 << 20, 'a');
  const std::string overLimit = atLimit + "b";
  struct Case {
    const char* name;
    std::string wire;
    uint32_t code;
  } const cases[] = {
      {"announced length over the limit", HttpResponse(200, overLimit), Code::kResponseTooLarge},
      {"chunked over the limit", Chunked(overLimit), Code::kResponseTooLarge},
      {"exactly the limit", HttpResponse(200, atLimit), 0},
      {"chunked, exactly the limit", Chunked(atLimit), 0},
  };
  Http::Client::Settings settings;
  settings.maxResponseBodyMiB = 1;
  StartClient(settings);
  // One session serves all the cases, so the accepted bodies also show that it still works after
  // two refused ones.
  SessionPtr session = CreateSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(Answer(c.wire));
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/big"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    EXPECT_EQ(static_cast<bool>(outcome.response), c.code == 0);
    if (outcome.response) {
      EXPECT_EQ(outcome.response->GetBody()->Size(), atLimit.size());
    }
  }
}

TEST_F(FailureTest, UnreadableBodyFailsWithItsCauseAndSendsNothing) {
  StartClient();
  RawServer server(Answer(HttpResponse(200, "")));
  SessionPtr session = CreateSession();
  auto request = MakeRequest(Method::Post, server.Port(), "/");
  std::unique_ptr<Http::Body> body = TestBody::Failing(MakeTestError(0x77));
  request->SetBody(body);
  Outcome outcome = Send(*session, std::move(request));
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.error.GetCode(), Code::kBodyUnreadable);
  // The body's own error, 0x77, is kept one link behind libhttp's code, so a caller can still find
  // the cause.
  EXPECT_EQ(outcome.error.GetNext().GetCode(), 0x77u);
  // With no connection made, the body must have been read before one was opened.
  EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
}  // namespace HttpTest
