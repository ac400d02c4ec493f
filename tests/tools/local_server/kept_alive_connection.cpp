// A plain-socket HTTP/1.1 client that keeps its one connection, with every wait bounded.
#include "kept_alive_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

namespace LocalServerTest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kAnswerTimeout(5);

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The status and the whole answer's length once head holds a complete head; false before.
bool ParseHead(const std::string& bytes, int& status, std::size_t& answer_length) {
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = bytes.substr(0, head_end + 2);
  std::smatch match;
  if (!std::regex_search(head, match, std::regex("^HTTP/1\\.1 ([0-9]{3}) "))) return false;
  status = std::stoi(match[1]);
  std::size_t body_length = 0;
  if (std::regex_search(head, match,
                        std::regex("\r\ncontent-length: *([0-9]+)\r\n", std::regex::icase))) {
    body_length = std::stoul(match[1]);
  }
  answer_length = head_end + 4 + body_length;
  return true;
}

}  // namespace

KeptAliveConnection::KeptAliveConnection(int port) : fd_(Connect(port)) {}

KeptAliveConnection::~KeptAliveConnection() {
  if (fd_ >= 0) close(fd_);
}

int KeptAliveConnection::Get(const std::string& target, const std::string& token) {
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              "Authorization: Bearer " + token + "\r\n\r\n";
  if (fd_ < 0 || !SendAll(fd_, request)) return 0;
  const auto deadline = Clock::now() + kAnswerTimeout;
  std::string bytes;
  int status = 0;
  std::size_t answer_length = 0;
  while (!ParseHead(bytes, status, answer_length) || bytes.size() < answer_length) {
    if (!ReadSome(deadline, bytes)) return 0;
  }
  return status;
}

bool KeptAliveConnection::WaitForClose(std::chrono::milliseconds timeout, std::string& received) {
  const auto deadline = Clock::now() + timeout;
  while (ReadSome(deadline, received)) {
  }
  return closed_;
}

bool KeptAliveConnection::ReadSome(Clock::time_point deadline, std::string& into) {
  if (fd_ < 0 || closed_) return false;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    closed_ = n == 0 || errno == ECONNRESET;
    return false;
  }
}

}  // namespace LocalServerTest
