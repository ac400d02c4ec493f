// The HTTP layer does not hand its socket to handlers, so the socket is found among the
// process's descriptors by the addresses the request records: the local port together with
// the peer's address and port name exactly one connection.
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

bool IsRequestSocket(int fd, const httplib::Request& request) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_length = sizeof local;
  socklen_t peer_length = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) {
    return false;
  }
  Endpoint local_end;
  Endpoint peer_end;
  return Describe(local, local_length, local_end) && Describe(peer, peer_length, peer_end) &&
         local_end.port == request.local_port && peer_end.port == request.remote_port &&
         peer_end.address == request.remote_addr;
}

}  // namespace

bool DropConnection(const httplib::Request& request) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int fd = std::stoi(name);
    if (IsRequestSocket(fd, request)) return ::shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

}  // namespace LocalServer
