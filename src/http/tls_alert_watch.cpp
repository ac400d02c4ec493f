// The OpenSSL info callback that records a connection's fatal alerts.
#include "tls_alert_watch.h"

#include <openssl/ssl.h>

#include <cstring>

namespace Http {
namespace Library {
namespace {

// Our slot in an OpenSSL context's extra data, apart from whatever libcurl keeps.
int WatchSlot() {
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return slot;
}

// where/value as OpenSSL's info callback gives them: an alert read from the
// peer has its level in the high byte of value.
void OnTlsEvent(const SSL* ssl, int where, int value) {
  if ((where & SSL_CB_READ_ALERT) == 0 || (value >> 8) != SSL3_AL_FATAL) return;
  auto* watch = static_cast<TlsAlertWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), WatchSlot()));
  if (watch != nullptr) watch->NoteFatalAlert();
}

}  // namespace

bool TlsAlertWatch::Available() {
  static const bool openssl = [] {
    const char* tls = curl_version_info(CURLVERSION_NOW)->ssl_version;
    return tls != nullptr && std::strncmp(tls, "OpenSSL/", 8) == 0 && WatchSlot() >= 0;
  }();
  return openssl;
}

CURLcode TlsAlertWatch::OnNewTlsContext(CURL*, void* sslContext, void* self) {
  auto* context = static_cast<SSL_CTX*>(sslContext);
  if (SSL_CTX_set_ex_data(context, WatchSlot(), self) != 1) return CURLE_OUT_OF_MEMORY;
  SSL_CTX_set_info_callback(context, &OnTlsEvent);
  return CURLE_OK;
}

}  // namespace Library
}  // namespace Http
