// Raw loopback server: plain sockets, one thread per connection, shut down by
// closing the listener and shutting every connection down.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace HttpTest {
namespace {

// Content-Length of a request head, 0 without one.
size_t ContentLength(const std::string& head) {
  size_t at = 0;
  // The search begins at the first line end, so the request line is never taken for a header.
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    const char* line = head.c_str() + at;
    // 15 is the length of "Content-Length:", compared in any case. strtoul skips the blank, so
    // "Content-Length: 9" gives 9.
    if (strncasecmp(line, "Content-Length:", 15) == 0) return std::strtoul(line + 15, nullptr, 10);
  }
  return 0;
}

}  // namespace

bool Connection::Fill() {
  char chunk[16384];
  ssize_t n = recv(fd_, chunk, sizeof(chunk), 0);
  // 0 means the peer has closed, a negative value an error; both end the reading.
  if (n <= 0) return false;
  buffered_.append(chunk, static_cast<size_t>(n));
  return true;
}

bool Connection::ReadRequest(std::string& head, std::string& body) {
  size_t end;
  // A head may arrive in several pieces, so the whole buffer is searched again after each one.
  while ((end = buffered_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill()) return false;
  }
  head = buffered_.substr(0, end + 4);
  size_t length = ContentLength(head);
  while (buffered_.size() < head.size() + length) {
    if (!Fill()) return false;
  }
  body = buffered_.substr(head.size(), length);
  // Bytes beyond this request stay in the buffer as the start of the next one.
  buffered_.erase(0, head.size() + length);
  // Recorded before the script can answer, so a client that has its answer also finds the request
  // in Requests().
  server_.Record(head + body);
  return true;
}

bool Connection::ReadRequest() {
  std::string head, body;
  return ReadRequest(head, body);
}

void Connection::Write(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the test process. send may take only part of the bytes, hence the loop.
    ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void Connection::WaitForClose() {
  while (Fill()) {
  }
}

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 512) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and port are ready.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    // Under the lock, a connection is either in the list already and shut down here, or AcceptLoop
    // sees stopping_ and closes it.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (int fd : connections_) shutdown(fd, SHUT_RDWR);
  }
  // Wakes the accept call that the acceptor is blocked in, so that the join can finish.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  // The acceptor has ended, so workers_ no longer grows. The lock must be free here, as a worker
  // may still need it in Record.
  for (std::thread& worker : workers_) worker.join();
  // Closed only after the joins; otherwise a worker could use a descriptor number that has been
  // given out again.
  for (int fd : connections_) close(fd);
}

void LoopbackServer::AcceptLoop() {
  for (;;) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    ++accepted_;
    connections_.push_back(fd);
    workers_.emplace_back([this, fd] {
      Connection connection(fd, *this);
      script_(connection);
      // Ends the connection for the peer but keeps the number reserved until the destructor closes
      // it.
      shutdown(fd, SHUT_RDWR);
    });
  }
}

void LoopbackServer::Record(const std::string& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(request);
  recorded_.notify_all();
}

int LoopbackServer::Accepted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool LoopbackServer::WaitForRequests(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked first, so requests recorded before the call count too.
  return recorded_.wait_for(lock, std::chrono::minutes(2),
                            [&] { return requests_.size() >= count; });
}

LoopbackServer::Script LoopbackServer::Answer(const std::string& response) {
  // The answer is captured by copy, since the script outlives the caller's string.
  return [response](Connection& connection) {
    while (connection.ReadRequest()) connection.Write(response);
  };
}

LoopbackServer::Script LoopbackServer::NeverAnswer() {
  return [](Connection& connection) {
    if (connection.ReadRequest()) connection.WaitForClose();
  };
}

LoopbackServer::Script LoopbackServer::CloseAfterRequest() {
  // Returning from the script is what closes: the worker then shuts the connection down.
  return [](Connection& connection) { connection.ReadRequest(); };
}

LoopbackServer::Script LoopbackServer::CloseAtOnce() {
  return [](Connection&) {};
}

// extraHeaders must end each of its lines with "\r\n", because the blank line follows directly. A
// body of "{}" gives Content-Length: 2.
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) +
         " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
         "\r\n" + body;
}

}  // namespace HttpTest
