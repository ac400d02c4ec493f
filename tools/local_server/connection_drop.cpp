// The HTTP layer does not hand its sockets to handlers, so they are found among the
// process's descriptors by their addresses: the local port together with the peer's address
// and port name exactly one connection.
#include "connection_drop.h"

#include <netdb.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace LocalServer {
namespace {

struct Endpoint {
  std::string address;
  int port = -1;
};

bool Describe(const sockaddr_storage& storage, socklen_t length, Endpoint& endpoint) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, host, sizeof host, service,
                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return false;
  }
  endpoint.address = host;
  endpoint.port = std::stoi(service);
  return true;
}

// The two ends of a connected socket; false for any other descriptor.
bool DescribeConnection(int fd, Endpoint& local_end, Endpoint& peer_end) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_length = sizeof local;
  socklen_t peer_length = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) {
    return false;
  }
  return Describe(local, local_length, local_end) && Describe(peer, peer_length, peer_end);
}

// Calls visit(fd, local end, peer end) for each connected socket of the process until it
// returns false.
template <typename Visit>
void ForEachConnection(Visit visit) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int fd = std::stoi(name);
    Endpoint local_end;
    Endpoint peer_end;
    if (DescribeConnection(fd, local_end, peer_end) && !visit(fd, local_end, peer_end)) return;
  }
}

}  // namespace

bool DropConnection(const httplib::Request& request) {
  bool dropped = false;
  ForEachConnection(
      [&request, &dropped](int fd, const Endpoint& local_end, const Endpoint& peer_end) {
        if (local_end.port != request.local_port || peer_end.port != request.remote_port ||
            peer_end.address != request.remote_addr) {
          return true;
        }
        dropped = ::shutdown(fd, SHUT_RDWR) == 0;
        return false;
      });
  return dropped;
}

void EndConnectionsOnPort(int local_port) {
  ForEachConnection([local_port](int fd, const Endpoint& local_end, const Endpoint&) {
    if (local_end.port == local_port) ::shutdown(fd, SHUT_RD);
    return true;
  });
}

}  // namespace LocalServer
