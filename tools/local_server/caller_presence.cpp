// One exact sock_diag lookup (no dump) per answer: the kernel finds the socket by its
// addresses and ports, so the cost does not grow with the number of connections.
#include "caller_presence.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace LocalServer {
namespace {

enum class Lookup { kEstablished, kOther, kNotFound, kUnknown };

class NetlinkSocket {
 public:
  NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

// Fills the socket id with the local end as source, as the kernel's lookup expects.
bool FillId(const httplib::Request& request, inet_diag_req_v2& body) {
  const bool v6 = request.local_addr.find(':') != std::string::npos;
  body.sdiag_family = v6 ? AF_INET6 : AF_INET;
  body.sdiag_protocol = IPPROTO_TCP;
  body.idiag_states = ~0u;
  body.id.idiag_sport = htons(static_cast<uint16_t>(request.local_port));
  body.id.idiag_dport = htons(static_cast<uint16_t>(request.remote_port));
  body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  const int family = body.sdiag_family;
  return inet_pton(family, request.local_addr.c_str(), body.id.idiag_src) == 1 &&
         inet_pton(family, request.remote_addr.c_str(), body.id.idiag_dst) == 1;
}

Lookup Ask(const httplib::Request& request) {
  DiagRequest message{};
  if (request.local_port <= 0 || !FillId(request, message.body)) return Lookup::kUnknown;
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  NetlinkSocket netlink;
  if (netlink.fd() < 0 || ::send(netlink.fd(), &message, sizeof message, 0) < 0) {
    return Lookup::kUnknown;
  }
  alignas(nlmsghdr) char answer[1024];
  const ssize_t length = ::recv(netlink.fd(), answer, sizeof answer, 0);
  if (length < static_cast<ssize_t>(sizeof(nlmsghdr))) return Lookup::kUnknown;
  const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
  if (header->nlmsg_type == NLMSG_ERROR) {
    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
    return error->error == -ENOENT ? Lookup::kNotFound : Lookup::kUnknown;
  }
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return Lookup::kUnknown;
  const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
  return socket->idiag_state == TCP_ESTABLISHED ? Lookup::kEstablished : Lookup::kOther;
}

}  // namespace

bool CallerGone(const httplib::Request& request) {
  const Lookup lookup = Ask(request);
  return lookup == Lookup::kOther || lookup == Lookup::kNotFound;
}

}  // namespace LocalServer
