// The connection defences that loopback can show: keepalive on every connection
// and the user time-out on a reused one, read back from the client's own sockets;
// a reused connection the kernel gives up on ending within about a second, as a
// time-out or, for a request sent once that got no answer, as not re-sent; the
// maximum connection age. (The idle limit is connection_idle_test's: it takes 45 s.)
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using std::chrono::milliseconds;
using TestSupport::Certificates;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using TestSupport::TlsFiles;
using Clock = std::chrono::steady_clock;

// The descriptors of this process's TCP sockets connected to port on 127.0.0.1:
// libhttp's connections to a test server (the server's own sockets have the
// client's port as their peer).
std::vector<int> ClientSocketsTo(uint16_t port) {
  std::vector<int> found;
  std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir("/proc/self/fd"), closedir);
  if (!fds) return found;
  while (dirent* entry = readdir(fds.get())) {
    const int fd = std::atoi(entry->d_name);
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        peer.sin_family == AF_INET && ntohs(peer.sin_port) == port) {
      found.push_back(fd);
    }
  }
  return found;
}

int IntOption(int fd, int level, int name) {
  int value = -1;
  socklen_t size = sizeof(value);
  return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

unsigned RtoMs(int fd) {
  tcp_info info{};
  socklen_t size = sizeof(info);
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 ? info.tcpi_rto / 1000 : 0;
}

// Sets an environment variable for the life of the value.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { unsetenv(name_); }

 private:
  const char* name_;
};

class ConnectionDefencesTest : public LibHttpTest {};

TEST_F(ConnectionDefencesTest, KeepaliveIsOnEveryConnectionAndTheUserTimeOutOnAReusedOne) {
  StartClient();
  RawServer server(
      TestSupport::Respond([](const SeenRequest&) { return HttpResponse(200, "ok"); }));
  SessionPtr session = CreateSession();
  ASSERT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/1")).error.IsFailure());
  std::vector<int> sockets = ClientSocketsTo(server.Port());
  ASSERT_EQ(sockets.size(), 1u);
  const int fd = sockets[0];
  EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 15);
  EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 5);
  EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
  // A new connection keeps the kernel's own patience, SYN retransmissions included.
  EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 0);

  ASSERT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/2")).error.IsFailure());
  EXPECT_EQ(server.Connections(), 1);
  ASSERT_EQ(ClientSocketsTo(server.Port()), sockets);
  // max(1 s, 4 × RTO), in steps of 250 ms; loopback's RTO is about 200 ms.
  const int userTimeout = IntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
  EXPECT_GE(userTimeout, 1000);
  EXPECT_LE(userTimeout, static_cast<int>(std::max(1000u, 4 * RtoMs(fd) + 250)));
  EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
}

// What the stalled connection's server does once the request has arrived.
enum class Stall { kSilent, kAnswerHeadFirst };

// The first connection answers one request; when the next one arrives it stops
// reading (with or without first sending the answer's head) until released, so
// the client's bytes stay unacknowledged behind a closed window. Later
// connections answer everything.
RawServer::Script StallsOnTheSecondRequest(Stall stall,
                                           std::shared_ptr<std::atomic<bool>> released) {
  auto connections = std::make_shared<std::atomic<int>>(0);
  return [stall, released, connections](Peer& peer) {
    SeenRequest request;
    if (connections->fetch_add(1) > 0) {
      while (peer.ReadRequest(request) && peer.Write(HttpResponse(200, "later"))) {
      }
      return;
    }
    if (!peer.ReadRequest(request) || !peer.Write(HttpResponse(200, "first"))) return;
    if (!peer.ReadableWithin(std::chrono::seconds(30))) return;
    if (stall == Stall::kAnswerHeadFirst)
      peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n");
    for (int waited = 0; waited < 600 && !*released; ++waited) {
      std::this_thread::sleep_for(milliseconds(100));
    }
  };
}

// Loopback loses nothing, but a peer that stops reading closes its window, and
// the kernel holds the user time-out against the window probes as against
// retransmissions: the reused connection ends with ETIMEDOUT, as one whose
// packets a NAT dropped does. The body is larger than both sides' buffers.
TEST_F(ConnectionDefencesTest, AReusedConnectionThatStopsAcknowledgingEndsWithinSeconds) {
  ASSERT_TRUE(Certificates().made) << "openssl could not make the test certificates";
  const TlsFiles tls{Certificates().serverCert, Certificates().serverKey};
  struct Case {
    const char* name;
    Stall stall;
    bool overTls;
    uint32_t code;
  } const cases[] = {
      {"no answer: sent once, not sent again", Stall::kSilent, false, Code::kNotResent},
      {"no answer, TLS", Stall::kSilent, true, Code::kNotResent},
      {"answer begun: a time-out", Stall::kAnswerHeadFirst, false, Code::kTimedOut},
      {"answer begun, TLS", Stall::kAnswerHeadFirst, true, Code::kTimedOut},
  };
  Http::Client::Settings settings;
  settings.requestTimeoutSeconds = 30;
  settings.caFile = Certificates().caFile;
  StartClient(settings);
  const std::string body(48 << 20, 'b');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto released = std::make_shared<std::atomic<bool>>(false);
    RawServer server(StallsOnTheSecondRequest(c.stall, released), c.overTls ? &tls : nullptr);
    const char* scheme = c.overTls ? "https" : "http";
    SessionPtr session = CreateSession();
    // Made first: a request sent once takes a connection idle for at most 500 ms.
    auto request = MakeRequest(Method::Post, server.Port(), "/stalled", "", scheme);
    SetBodyText(*request, {body});
    Outcome first = Send(*session, MakeRequest(Method::Get, server.Port(), "/first", "", scheme));
    ASSERT_FALSE(first.error.IsFailure()) << Message(first.error);

    const Clock::time_point start = Clock::now();
    Outcome stalled = Send(*session, std::move(request));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    *released = true;
    EXPECT_EQ(stalled.error.GetCode(), c.code)
        << Message(stalled.error) << " curlCode " << NumberParameter(stalled.error, "curlCode");
    // The kernel's own time-out (about 1 s, then its next window probe), not the
    // request's 30 s.
    EXPECT_LT(took.count(), 10000);
    if (c.code == Code::kTimedOut) {
      const uint64_t curlCode = NumberParameter(stalled.error, "curlCode");
      EXPECT_TRUE(curlCode == 55 || curlCode == 56) << "curlCode " << curlCode;  // send, receive
    }
    // Only the first request was read: the stalled one was never sent again.
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

TEST_F(ConnectionDefencesTest, AConnectionIsNotReusedOnceItReachesTheMaximumAge) {
  // 3 s less up to 20 %: each context retires its connections at 2 or 3 s.
  ScopedVariable age("ASC_HTTP_MAX_CONNECTION_AGE", "3");
  StartClient();
  RawServer server(
      TestSupport::Respond([](const SeenRequest&) { return HttpResponse(200, "ok"); }));
  SessionPtr session = CreateSession();
  const Clock::time_point start = Clock::now();
  for (milliseconds at :
       {milliseconds(0), milliseconds(500), milliseconds(1000), milliseconds(1500)}) {
    std::this_thread::sleep_until(start + at);
    EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/")).error.IsFailure());
  }
  EXPECT_EQ(server.Connections(), 1);
  std::this_thread::sleep_until(start + milliseconds(3500));
  EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/")).error.IsFailure());
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
}  // namespace HttpTest
