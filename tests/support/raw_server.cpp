// Raw loopback server: plain sockets or OpenSSL on them, one thread per connection,
// shut down by shutting the listener and every connection down.
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace TestSupport {
namespace {

// Serves scripted connections on a loopback port and records what clients send. The acceptor
// thread starts one worker per connection; Serve does the TLS handshake if there is a certificate,
// wraps the socket in a Peer and runs the script on it. Peer reports received bytes and whole
// requests back to the RawServer, whose mutex guards the counters and lists that tests read.
// Functions near the end build responses and ready-made scripts. Destruction shuts sockets down
// first, joins the threads, then closes the descriptors.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits "METHOD target VERSION\r\nName: value\r\n...\r\n\r\n" into request.
bool ParseHead(const std::string& head, SeenRequest& request) {
  size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  size_t first = line.find(' ');
  size_t last = line.rfind(' ');
  // A single space makes both searches meet at the same place, and no target can be cut out. For
  // "GET /a HTTP/1.1" they give 3 and 6, so the target is the two characters from 4.
  if (first == std::string::npos || last == first) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, last - first - 1);
  request.version = line.substr(last + 1);
  // The head ends in an empty line, so after the last field at stands two characters before the
  // end and the loop stops. A head without fields never enters it.
  for (size_t at = lineEnd + 2; at + 2 < head.size();) {
    size_t end = head.find("\r\n", at);
    const std::string field = head.substr(at, end - at);
    size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    size_t value = field.find_first_not_of(" \t", colon + 1);
    request.headers.emplace_back(field.substr(0, colon),
                                 value == std::string::npos ? "" : field.substr(value));
    at = end + 2;
  }
  return true;
}

// A listening socket on the loopback address of the family and its port; throws
// when it cannot be made (::1 is missing where IPv6 is disabled).
int ListenOnLoopback(Loopback loopback, uint16_t& port) {
  // Zeroed, so the port is 0 and the system picks a free one; getsockname then writes the chosen
  // port back into address.
  sockaddr_storage address{};
  socklen_t size;
  if (loopback == Loopback::kIpv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    size = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof(sockaddr_in);
  }
  const int fd = socket(address.ss_family, SOCK_STREAM, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(fd, 1024) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error(loopback == Loopback::kIpv6 ? "cannot listen on ::1"
                                                         : "cannot listen on 127.0.0.1");
  }
  port = loopback == Loopback::kIpv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return fd;
}

}  // namespace

bool Ipv6LoopbackAvailable() {
  uint16_t port = 0;
  try {
    close(ListenOnLoopback(Loopback::kIpv6, port));
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool SeenRequest::Has(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& header : headers) {
    if (Lower(header.first) == wanted) return true;
  }
  return false;
}

std::string SeenRequest::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& header : headers) {
    if (Lower(header.first) == wanted) return header.second;
  }
  return "";
}

std::vector<std::string> SeenRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(Lower(header.first));
  std::sort(names.begin(), names.end());
  return names;
}

bool Peer::Fill() {
  char chunk[16384];
  int n = tls_ != nullptr ? SSL_read(tls_, chunk, sizeof(chunk))
                          : static_cast<int>(recv(fd_, chunk, sizeof(chunk), 0));
  if (n <= 0) return false;
  buffered_.append(chunk, static_cast<size_t>(n));
  server_.CountBytes(static_cast<size_t>(n));
  return true;
}

bool Peer::ReadRequest(SeenRequest& request) {
  size_t end;
  while ((end = buffered_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill()) return false;
  }
  const std::string head = buffered_.substr(0, end + 4);
  // ParseHead appends to headers, so a request object used in a loop has to be emptied first.
  request = SeenRequest();
  if (!ParseHead(head, request)) return false;
  // Without the header the text is empty and strtoul gives 0, so the request is taken to have no
  // body.
  const size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  while (buffered_.size() < head.size() + length) {
    if (!Fill()) return false;
  }
  request.body = buffered_.substr(head.size(), length);
  // Bytes behind the body belong to the next request and stay buffered for the next call.
  buffered_.erase(0, head.size() + length);
  // Recorded before the script can answer, so a test that has its response also finds the request
  // in Requests().
  server_.Record(request);
  return true;
}

bool Peer::ReadRequest() {
  SeenRequest ignored;
  return ReadRequest(ignored);
}

bool Peer::Write(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const size_t left = bytes.size() - sent;
    int n = tls_ != nullptr ? SSL_write(tls_, bytes.data() + sent, static_cast<int>(left))
                            : static_cast<int>(send(fd_, bytes.data() + sent, left, MSG_NOSIGNAL));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void Peer::WaitForClose() {
  while (Fill()) {
  }
}

void Peer::Reset() {
  // Disconnecting a TCP socket with AF_UNSPEC aborts the connection; the
  // descriptor stays the server's to close.
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  connect(fd_, &unspecified, sizeof(unspecified));
}

bool Peer::ReadableWithin(std::chrono::milliseconds limit) {
  if (!buffered_.empty()) return true;
  pollfd watched{fd_, POLLIN, 0};
  // A hang-up makes poll return as well, so true can also mean that the client has closed.
  return poll(&watched, 1, static_cast<int>(limit.count())) > 0;
}

RawServer::RawServer(Script script, const TlsFiles* tls, Loopback loopback)
    : script_(std::move(script)), loopback_(loopback) {
  // OpenSSL writes with write(2); a client that hangs up must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  if (tls != nullptr) {
    tls_.reset(SSL_CTX_new(TLS_server_method()));
    if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_.get(), tls->certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_.get(), tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("cannot load the test server certificate");
    }
  }
  // Listening starts before the thread does, so port_ is set and clients can connect as soon as
  // the constructor returns.
  listener_ = ListenOnLoopback(loopback, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the same lock as the loop below, so a connection is either in fds_ already and
    // shut down here, or is closed by AcceptLoop when it sees the flag.
    stopping_ = true;
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
  }
  // Wakes the acceptor from accept; closing the listener has to wait until that thread has ended.
  shutdown(listener_, SHUT_RDWR);
  // Once this returns nothing adds to workers_ or fds_, so both can be walked without the lock.
  acceptor_.join();
  close(listener_);
  // The lock must be free here: a worker may still need it in Record or CountBytes, and a join
  // under it would never return.
  for (std::thread& worker : workers_) worker.join();
  // Descriptors are kept open until now so that no number is reused while a worker or the shutdown
  // above still means the old connection.
  for (int fd : fds_) close(fd);
}

std::string RawServer::BaseUrl() const {
  const char* host = loopback_ == Loopback::kIpv6 ? "[::1]" : "127.0.0.1";
  return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_);
}

void RawServer::AcceptLoop() {
  for (;;) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    ++connections_;
    fds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void RawServer::Serve(int fd) {
  std::unique_ptr<SSL, void (*)(SSL*)> tls(nullptr, SSL_free);
  if (tls_) {
    tls.reset(SSL_new(tls_.get()));
    SSL_set_fd(tls.get(), fd);
    if (SSL_accept(tls.get()) != 1) {
      ERR_clear_error();  // a refused handshake is what some tests want
      shutdown(fd, SHUT_RDWR);
      return;
    }
  }
  Peer peer(fd, tls.get(), *this);
  // All connections run the same script object, possibly at once, so state it captures has to bear
  // concurrent use.
  script_(peer);
  // Tells the client that the connection is over, but leaves the descriptor to the destructor,
  // which still finds it in fds_.
  shutdown(fd, SHUT_RDWR);
}

void RawServer::Record(SeenRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  recorded_.notify_all();
}

void RawServer::CountBytes(size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_ += n;
}

int RawServer::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

size_t RawServer::BytesReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

std::vector<SeenRequest> RawServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool RawServer::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return recorded_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

// extraHeaders has to bring a line end for each header, since the empty line follows it directly.
// Status 200 with body "hi" gives Content-Length 2.
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) +
         " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
         "\r\n" + body;
}

std::string JsonResponse(int status, const std::string& body) {
  return HttpResponse(status, body, "Content-Type: application/json\r\n");
}

RawServer::Script Respond(std::function<std::string(const SeenRequest&)> answer) {
  return [answer](Peer& peer) {
    SeenRequest request;
    // Goes on until the client closes, so one connection can carry several requests.
    while (peer.ReadRequest(request)) {
      if (!peer.Write(answer(request))) return;
    }
  };
}

RawServer::Script Answer(const std::string& response) {
  return Respond([response](const SeenRequest&) { return response; });
}

RawServer::Script NeverAnswer() {
  return [](Peer& peer) {
    if (peer.ReadRequest()) peer.WaitForClose();
  };
}

RawServer::Script CloseAfterRequest() {
  // Returning from the script is what ends the connection: Serve then shuts it down.
  return [](Peer& peer) { peer.ReadRequest(); };
}

RawServer::Script CloseAtOnce() {
  return [](Peer&) {};
}

RawServer::Script WriteThenWait(const std::string& bytes) {
  return [bytes](Peer& peer) {
    if (peer.ReadRequest() && peer.Write(bytes)) peer.WaitForClose();
  };
}

RawServer::Script WriteThenClose(const std::string& bytes) {
  return [bytes](Peer& peer) {
    if (peer.ReadRequest()) peer.Write(bytes);
  };
}

RawServer::Script Drip(const std::string& bytes, size_t pieceSize,
                       std::chrono::milliseconds pause) {
  return [=](Peer& peer) {
    if (!peer.ReadRequest()) return;
    // pieceSize must not be 0, or at would never advance. Ten bytes in pieces of 4 go out as 4, 4
    // and 2.
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
      if (!peer.Write(bytes.substr(at, pieceSize))) return;
      std::this_thread::sleep_for(pause);
    }
    peer.WaitForClose();
  };
}

RawServer::Script EndlessChunks(size_t totalBytes) {
  return [totalBytes](Peer& peer) {
    if (!peer.ReadRequest()) return;
    if (!peer.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    // Whole chunks are sent, so the total is rounded up: 100000 bytes asked for give two chunks of
    // 65536, or 131072.
    for (size_t sent = 0; sent < totalBytes; sent += 0x10000) {
      if (!peer.Write(chunk)) return;
    }
    peer.Write("0\r\n\r\n");
  };
}

uint16_t RefusingPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // Bound but never listening: the port stays ours and every connect is refused.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot bind on 127.0.0.1");
  }
  static std::vector<int> kept;  // closed at exit
  kept.push_back(fd);
  return ntohs(address.sin_port);
}

}  // namespace TestSupport
