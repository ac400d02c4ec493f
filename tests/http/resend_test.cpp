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

// How a connection ends: closed in order, or reset (as a server that is reloaded
// does), which libcurl 8 does not take as a reason to send a GET again.
enum class Death { kClosed, kReset };

// The first connection answers one request, reads the next one whole and ends
// without answering; any later connection answers everything.
RawServer::Script DiesAfterReadingTheSecondRequest(Death death) {
  auto connections = std::make_shared<std::atomic<int>>(0);
  return [connections, death](Peer& peer) {
    const bool first = connections->fetch_add(1) == 0;
    SeenRequest request;
    if (!peer.ReadRequest(request) || !peer.Write(AnswerTo(request, "first"))) return;
    if (first) {
      peer.ReadRequest(request);
      if (death == Death::kReset) peer.Reset();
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
  for (Death death : {Death::kClosed, Death::kReset}) {
    for (Method method : methods) {
      SCOPED_TRACE(std::to_string(static_cast<int>(method)) +
                   (death == Death::kReset ? ", reset" : ", closed"));
      RawServer server(DiesAfterReadingTheSecondRequest(death));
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
}

// Repeating a safe request changes nothing on the server, so it is sent again: a
// GET on a kept-alive connection the server dropped still gets its answer, by
// libcurl's re-send or, where libcurl does not repeat it (a reset on libcurl 8),
// by libhttp's.
TEST_F(ResendTest, SafeRequestOnAConnectionThatDiesUnansweredIsSentAgain) {
  StartClient();
  for (Death death : {Death::kClosed, Death::kReset}) {
    for (Method method : {Method::Get, Method::Head}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(method)) +
                   (death == Death::kReset ? ", reset" : ", closed"));
      RawServer server(DiesAfterReadingTheSecondRequest(death));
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
}

}  // namespace
}  // namespace HttpTest
