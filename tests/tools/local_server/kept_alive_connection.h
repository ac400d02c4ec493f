// One HTTP/1.1 connection to the server under test, kept open across requests on a plain
// socket, so that a test sees exactly what the server does with it.
#ifndef TESTS_TOOLS_LOCAL_SERVER_KEPT_ALIVE_CONNECTION_H
#define TESTS_TOOLS_LOCAL_SERVER_KEPT_ALIVE_CONNECTION_H

#include <chrono>
#include <string>

namespace LocalServerTest {

class KeptAliveConnection {
 public:
  // Connects to 127.0.0.1:port; IsOpen tells whether that worked.
  explicit KeptAliveConnection(int port);
  ~KeptAliveConnection();
  KeptAliveConnection(const KeptAliveConnection&) = delete;
  KeptAliveConnection& operator=(const KeptAliveConnection&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // Sends a GET with a bearer token and reads its whole answer (the head and a body of
  // Content-Length bytes); the status, or 0 when no whole answer came within 5 seconds.
  int Get(const std::string& target, const std::string& token);

  // True when the server ends the connection (end of stream or reset) within timeout;
  // whatever it sent before that is appended to received.
  bool WaitForClose(std::chrono::milliseconds timeout, std::string& received);

 private:
  // Reads what is there once the socket is readable before deadline; false on a time-out,
  // the end of the stream or an error (closed_ tells which of the last two it was).
  bool ReadSome(std::chrono::steady_clock::time_point deadline, std::string& into);

  int fd_ = -1;
  bool closed_ = false;
};

}  // namespace LocalServerTest

#endif  // TESTS_TOOLS_LOCAL_SERVER_KEPT_ALIVE_CONNECTION_H
