// The sockets of a transfer context's connections, opened and closed through
// libcurl's socket callbacks. The context can see, before an exchange, whether a
// kept-alive connection holds bytes nobody asked for (or was closed): libcurl
// 7.88 would reuse it and hand those bytes to the next request as its answer.
// Every TCP connection gets keepalive when it is opened, and a short user
// time-out once it may be reused (see ConnectionDefaults); as one is closed, the
// kernel says whether it had ended it by a time-out.
#ifndef HTTP_CONNECTION_SOCKETS_H
#define HTTP_CONNECTION_SOCKETS_H

#include <curl/curl.h>

#include <vector>

namespace Http {
namespace Library {

class ConnectionSockets {
 public:
  // True when a socket has something to read (data, end of file or an error).
  // An idle kept-alive connection should have nothing.
  bool AnyReadable() const;
  // Before an exchange that may reuse the connections: sets TCP_USER_TIMEOUT on
  // each established TCP connection to max(floor, factor × its current RTO), so
  // that a request whose bytes are not acknowledged in that time ends the
  // connection (ETIMEDOUT) instead of waiting out the request's time-out. One
  // getsockopt per connection, and a setsockopt when the value changed.
  void ArmForReuse();
  // Whether libcurl closed, since the last ForgetClosedTimeOuts, a TCP connection
  // that the kernel had ended by its own time-out (user time-out, keepalive,
  // retransmissions): closed with data or probes unanswered. libcurl's errno of
  // the failure may be another by then (7.88 over TLS reports the EPIPE of its
  // close alert). One getsockopt per closed connection.
  bool ClosedATimedOutConnection() const { return closedTimedOut_; }
  void ForgetClosedTimeOuts() { closedTimedOut_ = false; }
  // True when the context has no connection.
  bool Empty() const { return sockets_.empty(); }
  // After the connections were dropped without the close callback.
  void Forget() { sockets_.clear(); }
  // In a forked child, for connections it inherited: closes this process's
  // descriptors with close(2) alone, which sends nothing on a socket the parent
  // still holds, and forgets them.
  void CloseInherited();

  // CURLOPT_OPENSOCKETFUNCTION and CURLOPT_CLOSESOCKETFUNCTION; self is the
  // ConnectionSockets (CURLOPT_OPENSOCKETDATA, CURLOPT_CLOSESOCKETDATA).
  static curl_socket_t Open(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int Close(void* self, curl_socket_t socket);

 private:
  struct Watched {
    curl_socket_t socket;
    bool tcp;
    unsigned userTimeoutMs;  // what ArmForReuse set last, 0 for none
  };

  std::vector<Watched> sockets_;
  bool closedTimedOut_ = false;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_CONNECTION_SOCKETS_H
