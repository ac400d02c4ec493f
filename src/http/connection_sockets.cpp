// Socket callbacks, the zero-time-out readability check, keepalive on a new TCP
// connection, the user time-out before a reuse, and what the kernel says of a
// connection as it is closed.
#include "connection_sockets.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "connection_defaults.h"

namespace Http {
namespace Library {
namespace {

namespace Defaults = ConnectionDefaults;

// Most contexts hold one or two connections.
constexpr size_t kUsualSockets = 4;
// Sockets polled per call, from the stack: this runs before every exchange.
constexpr size_t kPollBatch = 8;

bool IsTcp(const curl_sockaddr& address) {
  return (address.family == AF_INET || address.family == AF_INET6) &&
         address.socktype == SOCK_STREAM &&
         (address.protocol == IPPROTO_TCP || address.protocol == 0);
}

bool ReadTcpInfo(curl_socket_t socket, tcp_info& info) {
  socklen_t size = sizeof(info);
  return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0;
}

void SetOption(curl_socket_t socket, int level, int name, int value) {
  // Best effort: a connection without it works as it did before.
  static_cast<void>(setsockopt(socket, level, name, &value, sizeof(value)));
}

// Before the connection is made, so that a long wait for an answer is covered too.
void EnableKeepAlive(curl_socket_t socket) {
  SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, Defaults::kKeepAliveIdleSeconds);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, Defaults::kKeepAliveIntervalSeconds);
  // libcurl has no option for it before 8.9.
  SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, Defaults::kKeepAliveProbes);
}

// The user time-out for a connection whose retransmission time-out is rtoUs.
unsigned ReuseTimeoutMs(unsigned rtoUs) {
  const unsigned scaledMs = rtoUs / 1000 * Defaults::kReuseTimeoutRtoFactor;
  const unsigned step = Defaults::kReuseTimeoutStepMs;
  return std::max(Defaults::kReuseTimeoutFloorMs, (scaledMs + step - 1) / step * step);
}

// The kernel ended the connection itself, with data or probes unanswered: its
// user time-out, keepalive or retransmissions ran out. A reset or a close by the
// peer leaves nothing outstanding.
bool EndedByTimeOut(curl_socket_t socket) {
  tcp_info info{};
  return ReadTcpInfo(socket, info) && info.tcpi_state == TCP_CLOSE &&
         (info.tcpi_retransmits > 0 || info.tcpi_probes > 0);
}

}  // namespace

bool ConnectionSockets::AnyReadable() const {
  pollfd watched[kPollBatch];
  for (size_t at = 0; at < sockets_.size(); at += kPollBatch) {
    const size_t count = std::min(kPollBatch, sockets_.size() - at);
    for (size_t i = 0; i < count; ++i) watched[i] = pollfd{sockets_[at + i].socket, POLLIN, 0};
    // POLLHUP, POLLERR and POLLNVAL are reported without being asked for.
    if (poll(watched, count, 0) != 0) return true;
  }
  return false;
}

void ConnectionSockets::ArmForReuse() {
  for (Watched& watched : sockets_) {
    if (!watched.tcp) continue;
    tcp_info info{};
    // A connection still being made keeps the kernel's SYN retransmissions.
    if (!ReadTcpInfo(watched.socket, info) || info.tcpi_state != TCP_ESTABLISHED) continue;
    const unsigned timeoutMs = ReuseTimeoutMs(info.tcpi_rto);
    if (timeoutMs == watched.userTimeoutMs) continue;
    if (setsockopt(watched.socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeoutMs, sizeof(timeoutMs)) ==
        0) {
      watched.userTimeoutMs = timeoutMs;
    }
  }
}

void ConnectionSockets::CloseInherited() {
  for (const Watched& watched : sockets_) ::close(watched.socket);
  sockets_.clear();
}

curl_socket_t ConnectionSockets::Open(void* self, curlsocktype, curl_sockaddr* address) {
  auto* sockets = static_cast<ConnectionSockets*>(self);
  curl_socket_t socket =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket == CURL_SOCKET_BAD) return socket;
  const bool tcp = IsTcp(*address);
  try {
    if (sockets->sockets_.capacity() < kUsualSockets) sockets->sockets_.reserve(kUsualSockets);
    sockets->sockets_.push_back(Watched{socket, tcp, 0});
  } catch (...) {
    // Not watched, the connection is not made: no exception may cross libcurl.
    ::close(socket);
    return CURL_SOCKET_BAD;
  }
  if (tcp) EnableKeepAlive(socket);
  return socket;
}

int ConnectionSockets::Close(void* self, curl_socket_t socket) {
  auto* sockets = static_cast<ConnectionSockets*>(self);
  auto& known = sockets->sockets_;
  auto watched = std::find_if(known.begin(), known.end(),
                              [socket](const Watched& each) { return each.socket == socket; });
  if (watched != known.end()) {
    if (watched->tcp && EndedByTimeOut(socket)) sockets->closedTimedOut_ = true;
    known.erase(watched);
  }
  return ::close(socket);
}

}  // namespace Library
}  // namespace Http
