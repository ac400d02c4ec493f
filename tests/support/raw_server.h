// A scripted loopback server on raw sockets (optionally TLS) for the tests of libhttp
// and of the client library: every accepted connection runs a script on its own
// thread, every request read is kept as parsed, and connections and received bytes
// are counted.
#ifndef TESTS_SUPPORT_RAW_SERVER_H
#define TESTS_SUPPORT_RAW_SERVER_H

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TestSupport {

// One request as the server read it. Header names keep the case they were sent in.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Whether a header of that name (any case) was sent, and its value.
  bool Has(const std::string& name) const;
  std::string Header(const std::string& name) const;
  // Header names in lower case, sorted.
  std::vector<std::string> HeaderNames() const;
  // "METHOD target VERSION" as it was sent.
  std::string RequestLine() const { return method + " " + target + " " + version; }
};

class RawServer;

// The loopback address a server listens on.
enum class Loopback { kIpv4, kIpv6 };

// Whether this machine can listen on ::1 (containers may have no IPv6).
bool Ipv6LoopbackAvailable();

// One accepted connection, as its script sees it.
class Peer {
 public:
  Peer(int fd, SSL* tls, RawServer& server) : fd_(fd), tls_(tls), server_(server) {}
  // Reads one request (head, and a body of its Content-Length); false at EOF or on
  // a malformed head.
  bool ReadRequest(SeenRequest& request);
  bool ReadRequest();
  // False once the peer is gone.
  bool Write(const std::string& bytes);
  // Blocks until the peer closes (or the server shuts down).
  void WaitForClose();
  // True when bytes (or the peer's close) arrive within limit; plain TCP only.
  bool ReadableWithin(std::chrono::milliseconds limit);
  // Ends the connection with a reset (RST) instead of an orderly close.
  void Reset();

 private:
  bool Fill();

  int fd_;
  SSL* tls_;
  RawServer& server_;
  std::string buffered_;
};

struct TlsFiles {
  std::string certFile;
  std::string keyFile;
};

class RawServer {
 public:
  using Script = std::function<void(Peer&)>;

  // Listens on 127.0.0.1 (or ::1) on a free port; with tls, speaks TLS with that
  // certificate. Throws std::runtime_error when it cannot listen.
  explicit RawServer(Script script, const TlsFiles* tls = nullptr,
                     Loopback loopback = Loopback::kIpv4);
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;
  ~RawServer();

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT" (or "http://[::1]:PORT"), or https with TLS.
  std::string BaseUrl() const;
  int Connections() const;
  size_t BytesReceived() const;
  std::vector<SeenRequest> Requests() const;
  // Waits until count requests have been read; false if that takes far too long.
  bool WaitForRequests(size_t count,
                       std::chrono::milliseconds limit = std::chrono::minutes(2)) const;

 private:
  friend class Peer;
  void AcceptLoop();
  void Serve(int fd);
  void Record(SeenRequest request);
  void CountBytes(size_t n);

  Script script_;
  Loopback loopback_;
  std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> tls_{nullptr, SSL_CTX_free};
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable recorded_;
  bool stopping_ = false;
  int connections_ = 0;
  size_t bytes_ = 0;
  std::vector<int> fds_;
  std::vector<SeenRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// "HTTP/1.1 <status> <reason>" with Content-Length, the extra header lines and the body.
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders = "");
std::string JsonResponse(int status, const std::string& body);

// Scripts.
// Answers every request on the connection (keep-alive) with answer(request).
RawServer::Script Respond(std::function<std::string(const SeenRequest&)> answer);
RawServer::Script Answer(const std::string& response);
RawServer::Script NeverAnswer();        // reads the request, then waits for the peer
RawServer::Script CloseAfterRequest();  // reads the request, then closes
RawServer::Script CloseAtOnce();        // closes without reading
// Reads the request, writes bytes, then waits for the peer to close.
RawServer::Script WriteThenWait(const std::string& bytes);
// Reads the request, writes bytes, then closes.
RawServer::Script WriteThenClose(const std::string& bytes);
// Reads the request, then writes bytes in pieces of pieceSize with pause after each,
// until done or the peer is gone.
RawServer::Script Drip(const std::string& bytes, size_t pieceSize, std::chrono::milliseconds pause);
// Reads the request, then sends a chunked 200 body of about totalBytes (in 64 KiB
// chunks made on the fly) until done or the peer is gone.
RawServer::Script EndlessChunks(size_t totalBytes);

// A free loopback port with nobody listening (connections are refused).
uint16_t RefusingPort();

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_RAW_SERVER_H
