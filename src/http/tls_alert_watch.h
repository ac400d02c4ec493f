// Sees the fatal TLS alerts a server sends on a context's connections. In TLS 1.3
// a server that refuses the client's certificate (none, or one from a CA it does
// not trust) says so with an alert that reaches the client on its first read after
// the handshake; libcurl reports that as a receive error, like a dropped
// connection, and only the alert tells that TLS refused the exchange.
#ifndef HTTP_TLS_ALERT_WATCH_H
#define HTTP_TLS_ALERT_WATCH_H

#include <curl/curl.h>

namespace Http {
namespace Library {

class TlsAlertWatch {
 public:
  // True when the running libcurl does TLS with OpenSSL, whose contexts the watch
  // can see; with another TLS library it sees nothing.
  static bool Available();

  // For a new attempt.
  void Reset() { fatalAlert_ = false; }
  // True when the server sent a fatal alert since Reset.
  bool FatalAlertReceived() const { return fatalAlert_; }
  void NoteFatalAlert() { fatalAlert_ = true; }

  // CURLOPT_SSL_CTX_FUNCTION: watches each new connection's OpenSSL context; self
  // is the watch (CURLOPT_SSL_CTX_DATA), which must outlive the connections.
  static CURLcode OnNewTlsContext(CURL* easy, void* sslContext, void* self);

 private:
  bool fatalAlert_ = false;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_TLS_ALERT_WATCH_H
