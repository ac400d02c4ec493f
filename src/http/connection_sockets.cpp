// Socket callbacks and the zero-time-out readability check.
#include "connection_sockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Http {
namespace Library {
namespace {

// Most contexts hold one or two connections.
constexpr size_t kUsualSockets = 4;
// Sockets polled per call, from the stack: this runs before every exchange.
constexpr size_t kPollBatch = 8;

}  // namespace

bool ConnectionSockets::AnyReadable() const {
  pollfd watched[kPollBatch];
  for (size_t at = 0; at < sockets_.size(); at += kPollBatch) {
    const size_t count = std::min(kPollBatch, sockets_.size() - at);
    for (size_t i = 0; i < count; ++i) watched[i] = pollfd{sockets_[at + i], POLLIN, 0};
    // POLLHUP, POLLERR and POLLNVAL are reported without being asked for.
    if (poll(watched, count, 0) != 0) return true;
  }
  return false;
}

curl_socket_t ConnectionSockets::Open(void* self, curlsocktype, curl_sockaddr* address) {
  auto* sockets = static_cast<ConnectionSockets*>(self);
  curl_socket_t socket =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket == CURL_SOCKET_BAD) return socket;
  try {
    if (sockets->sockets_.capacity() < kUsualSockets) sockets->sockets_.reserve(kUsualSockets);
    sockets->sockets_.push_back(socket);
  } catch (...) {
    // Not watched, the connection is not made: no exception may cross libcurl.
    ::close(socket);
    return CURL_SOCKET_BAD;
  }
  return socket;
}

int ConnectionSockets::Close(void* self, curl_socket_t socket) {
  auto* sockets = static_cast<ConnectionSockets*>(self);
  auto& known = sockets->sockets_;
  known.erase(std::remove(known.begin(), known.end(), socket), known.end());
  return ::close(socket);
}

}  // namespace Library
}  // namespace Http
