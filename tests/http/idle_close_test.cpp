// Servers close idle kept-alive connections on a timer (Node.js and Apache after
// 5 s, saying so in Keep-Alive; haproxy without a word). A request that goes out
// once must never be sent on a connection at the moment the server closes it: it
// would fail unsent-again although the server never saw it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using std::chrono::milliseconds;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

constexpr milliseconds kServerIdleTimeOut{1000};
// A busy server's idle timer and a request arriving in its last moments race,
// and the timer wins: Node.js runs its timers before it reads its sockets.
constexpr milliseconds kBusyServerWindow{50};

// Answers every request and closes the connection once it has been idle for
// kServerIdleTimeOut since the last answer, dropping a request that arrives in
// the timer's last kBusyServerWindow unread.
RawServer::Script ClosesIdleConnections(const std::string& extraHeaders) {
  return [extraHeaders](Peer& peer) {
    SeenRequest request;
    while (peer.ReadRequest(request)) {
      if (!peer.Write(HttpResponse(200, "ok", extraHeaders))) return;
      if (peer.ReadableWithin(kServerIdleTimeOut - kBusyServerWindow)) continue;
      std::this_thread::sleep_for(kBusyServerWindow);
      return;
    }
  };
}

struct Pace {
  const char* server;
  std::string extraHeaders;
  milliseconds interval;
  Method method;
};

// Calls every interval; each call must succeed and reach the server once.
void CallAtThePace(const Pace& pace, int calls) {
  RawServer server(ClosesIdleConnections(pace.extraHeaders));
  SessionPtr session = CreateSession();
  for (int call = 0; call < calls; ++call) {
    if (call > 0) std::this_thread::sleep_for(pace.interval);
    const std::string target = "/call" + std::to_string(call);
    Outcome outcome = Send(*session, MakeRequest(pace.method, server.Port(), target));
    EXPECT_FALSE(outcome.error.IsFailure())
        << pace.server << " every " << pace.interval.count() << " ms, call " << call << ": "
        << Message(outcome.error);
  }
  std::vector<SeenRequest> seen = server.Requests();
  ASSERT_EQ(seen.size(), static_cast<size_t>(calls))
      << pace.server << " every " << pace.interval.count() << " ms";
  for (int call = 0; call < calls; ++call) {
    EXPECT_EQ(seen[call].target, "/call" + std::to_string(call));
  }
}

class IdleCloseTest : public LibHttpTest {};

TEST_F(IdleCloseTest, RequestsSentOnceNeverMeetTheServersIdleClose) {
  const int kCalls = 20;
  const milliseconds offsets[] = {milliseconds(-100), milliseconds(-20), milliseconds(0),
                                  milliseconds(20), milliseconds(100)};
  std::vector<Pace> paces;
  for (Method method : {Method::Post, Method::Delete}) {
    for (milliseconds offset : offsets) {
      paces.push_back({"silent server", "", kServerIdleTimeOut + offset, method});
      paces.push_back({"server with Keep-Alive: timeout=1", "Keep-Alive: timeout=1\r\n",
                       kServerIdleTimeOut + offset, method});
    }
  }
  StartClient();
  // Each pace on its own thread and server, so that the whole takes 20 intervals.
  std::vector<std::thread> callers;
  for (const Pace& pace : paces) callers.emplace_back([&pace] { CallAtThePace(pace, kCalls); });
  for (std::thread& caller : callers) caller.join();
}

// The Keep-Alive field is honoured for every method: a GET is not sent on a
// connection the server has announced it closes, nor past its last request.
TEST_F(IdleCloseTest, KeepAliveTimeOutAndMaxEndTheConnectionsReuse) {
  struct Case {
    const char* name;
    std::string keepAlive;
    milliseconds pause;
    int connections;  // for two calls
  } const cases[] = {
      {"timeout=3, reused within 2 s", "Keep-Alive: timeout=3\r\n", milliseconds(100), 1},
      {"timeout=1, never reused", "Keep-Alive: timeout=1\r\n", milliseconds(100), 2},
      {"TIMEOUT=2 in capitals, past 1 s", "keep-alive: TIMEOUT=2, MAX=5\r\n", milliseconds(1100),
       2},
      {"max=0, the last request", "Keep-Alive: timeout=5, max=0\r\n", milliseconds(0), 2},
      {"max=1, one more", "Keep-Alive: timeout=5, max=1\r\n", milliseconds(0), 1},
      {"unreadable numbers are left out", "Keep-Alive: timeout=x, max=-1\r\n", milliseconds(0), 1},
      // libcurl's own: the connection ends with the answer.
      {"Connection: close, never reused", "Connection: close\r\n", milliseconds(0), 2},
  };
  StartClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(TestSupport::Respond(
        [&c](const SeenRequest&) { return HttpResponse(200, "ok", c.keepAlive); }));
    SessionPtr session = CreateSession();
    EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/1")).error.IsFailure());
    std::this_thread::sleep_for(c.pause);
    EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/2")).error.IsFailure());
    EXPECT_EQ(server.Connections(), c.connections);
  }
}

}  // namespace
}  // namespace HttpTest
