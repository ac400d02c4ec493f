// A scripted raw TCP server on 127.0.0.1 for the tests: each accepted connection
// runs a script on its own thread, and every request read is kept byte for byte.
#ifndef TESTS_HTTP_LIBRARY_LOOPBACK_SERVER_H
#define TESTS_HTTP_LIBRARY_LOOPBACK_SERVER_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HttpTest {

class LoopbackServer;

// One accepted connection, as its script sees it.
class Connection {
 public:
  Connection(int fd, LoopbackServer& server) : fd_(fd), server_(server) {}
  // Reads one request (head, and a body of its Content-Length); false at EOF.
  bool ReadRequest(std::string& head, std::string& body);
  bool ReadRequest();
  void Write(const std::string& bytes);
  // Blocks until the peer closes (or the server shuts down).
  void WaitForClose();

 private:
  bool Fill();

  int fd_;
  LoopbackServer& server_;
  std::string buffered_;
};

class LoopbackServer {
 public:
  using Script = std::function<void(Connection&)>;

  explicit LoopbackServer(Script script);
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  uint16_t Port() const { return port_; }
  int Accepted() const;
  // Every request read so far, head and body as received.
  std::vector<std::string> Requests() const;
  // Waits until count requests have been read; false if that takes far too long.
  bool WaitForRequests(size_t count);

  // Scripts.
  static Script Answer(const std::string& response);  // to every request, keep-alive
  static Script NeverAnswer();                        // reads the request, then waits
  static Script CloseAfterRequest();                  // reads the request, then closes
  static Script CloseAtOnce();                        // closes without reading

 private:
  friend class Connection;
  void AcceptLoop();
  void Record(const std::string& request);

  Script script_;
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable recorded_;
  bool stopping_ = false;
  int accepted_ = 0;
  std::vector<int> connections_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// "HTTP/1.1 <status>" with a Content-Length and the body.
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders = "");

}  // namespace HttpTest

#endif  // TESTS_HTTP_LIBRARY_LOOPBACK_SERVER_H
