// libcurl's URL parser reads the proxy as libcurl itself will.
#include "proxy_name.h"

#include <curl/curl.h>

#include <memory>

namespace Http {
namespace Library {

std::string ProxyWithoutCredentials(const std::string& proxy) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  // Setting a part to null clears it, so "u:p@host:8080" loses "u:p@" before any text is built
  // from it. CURLU_NON_SUPPORT_SCHEME admits schemes such as socks5, which the URL parser would
  // otherwise reject.
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, proxy.c_str(),
                   CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0) != CURLUE_OK) {
    return std::string();
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::string();
  std::string named(text);
  // libcurl allocated text, so it goes back through curl_free once named holds a copy.
  curl_free(text);
  return named;
}

}  // namespace Library
}  // namespace Http
