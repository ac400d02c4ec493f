// A request sent once reaches the server once: when a kept-alive connection dies
// after the server has read a request whole, libcurl would send it again on a new
// connection; libhttp fails the exchange instead, unless the method is safe.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

// An answer to a HEAD has no body: one would end the connection for libcurl 8.
std::string AnswerTo(const SeenRequest& request, const std::string& body) {
  std::string answer = HttpResponse(200, body);
  if (request.method == "HEAD") answer.resize(answer.size() - body.size());
  return answer;
}

// The first connection answers one request, reads the next one whole and closes
// without answering; any later connection answers everything.
RawServer::Script DiesAfterReadingTheSecondRequest() {
  auto connections = std::make_shared<std::atomic<int>>(0);
  return [connections](Peer& peer) {
    const bool first = connections->fetch_add(1) == 0;
    SeenRequest request;
    if (!peer.ReadRequest(request) || !peer.Write(AnswerTo(request, "first"))) return;
    if (first) {
      peer.ReadRequest(request);
      return;
    }
    while (peer.ReadRequest(request)) {
      if (!peer.Write(AnswerTo(request, "again"))) return;
    }
  };
}

size_t CountTarget(const RawServer& server, const std::string& target) {
  size_t count = 0;
  for (const SeenRequest& request : server.Requests()) count += request.target == target;
  return count;
}

class ResendTest : public LibHttpTest {};

TEST_F(ResendTest, RequestOnAConnectionThatDiesUnansweredIsNotSentAgain) {
  const Method methods[] = {Method::Post, Method::Delete, Method::Put};
  Http::Client::Settings settings;
  settings.connectionAttempts = 3;  // libhttp's own re-tries must not send it again either
  StartClient(settings);
  for (Method method : methods) {
    SCOPED_TRACE(static_cast<int>(method));
    RawServer server(DiesAfterReadingTheSecondRequest());
    SessionPtr session = CreateSession();
    Outcome first = Send(*session, MakeRequest(method, server.Port(), "/first"));
    ASSERT_FALSE(first.error.IsFailure()) << Message(first.error);

    auto request = MakeRequest(method, server.Port(), "/second");
    SetBodyText(*request, {"payload"});
    Outcome second = Send(*session, std::move(request));
    EXPECT_EQ(second.completions, 1);
    EXPECT_EQ(second.error.GetCode(), Code::kNotResent) << Message(second.error);
    EXPECT_FALSE(second.response);
    EXPECT_EQ(TextParameter(second.error, "url"),
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/second");
    EXPECT_EQ(CountTarget(server, "/second"), 1u);

    // The context is usable afterwards, on a new connection.
    Outcome third = Send(*session, MakeRequest(method, server.Port(), "/third"));
    EXPECT_FALSE(third.error.IsFailure()) << Message(third.error);
    EXPECT_EQ(CountTarget(server, "/third"), 1u);
  }
}

// Repeating a safe request changes nothing on the server, so libcurl's re-send
// stays: a GET on a kept-alive connection the server dropped still gets its answer.
TEST_F(ResendTest, SafeRequestOnAConnectionThatDiesUnansweredIsSentAgain) {
  StartClient();
  for (Method method : {Method::Get, Method::Head}) {
    SCOPED_TRACE(static_cast<int>(method));
    RawServer server(DiesAfterReadingTheSecondRequest());
    SessionPtr session = CreateSession();
    Outcome first = Send(*session, MakeRequest(method, server.Port(), "/first"));
    ASSERT_FALSE(first.error.IsFailure()) << Message(first.error);

    Outcome second = Send(*session, MakeRequest(method, server.Port(), "/second"));
    EXPECT_FALSE(second.error.IsFailure()) << Message(second.error);
    ASSERT_TRUE(second.response);
    EXPECT_EQ(second.response->GetStatusCode(), 200);
    EXPECT_EQ(CountTarget(server, "/second"), 2u);
  }
}

}  // namespace
}  // namespace HttpTest
