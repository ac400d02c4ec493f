// The sockets of a transfer context's connections, opened and closed through
// libcurl's socket callbacks, so that the context can see, before an exchange,
// whether a kept-alive connection holds bytes nobody asked for (or was closed):
// libcurl 7.88 would reuse it and hand those bytes to the next request as its
// answer.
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
  // True when the context has no connection.
  bool Empty() const { return sockets_.empty(); }
  // After the connections were dropped without the close callback.
  void Forget() { sockets_.clear(); }

  // CURLOPT_OPENSOCKETFUNCTION and CURLOPT_CLOSESOCKETFUNCTION; self is the
  // ConnectionSockets (CURLOPT_OPENSOCKETDATA, CURLOPT_CLOSESOCKETDATA).
  static curl_socket_t Open(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int Close(void* self, curl_socket_t socket);

 private:
  std::vector<curl_socket_t> sockets_;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_CONNECTION_SOCKETS_H
