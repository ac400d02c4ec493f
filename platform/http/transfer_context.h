// A transfer context: one libcurl easy handle driven by a multi handle of its own,
// whose connection cache keeps the context's keep-alive connections.
#ifndef PLATFORM_HTTP_TRANSFER_CONTEXT_H
#define PLATFORM_HTTP_TRANSFER_CONTEXT_H

#include <curl/curl.h>

#include <memory>

namespace Http {
namespace Library {

class TransferContext {
 public:
  // Null when libcurl cannot make the handles.
  static std::unique_ptr<TransferContext> Create();

  CURL* Easy() const { return easy_.get(); }
  CURLM* Multi() const { return multi_.get(); }

 private:
  using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
  using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

  TransferContext(EasyHandle easy, MultiHandle multi)
      : multi_(std::move(multi)), easy_(std::move(easy)) {}

  // The easy handle goes first: libcurl wants it cleaned up before its multi.
  MultiHandle multi_;
  EasyHandle easy_;
};

}  // namespace Library
}  // namespace Http

#endif  // PLATFORM_HTTP_TRANSFER_CONTEXT_H
