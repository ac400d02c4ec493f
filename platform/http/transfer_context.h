// A transfer context: one libcurl easy handle driven by a multi handle of its own,
// whose connection cache keeps the context's keep-alive connections. It also keeps
// what the handle was last set up with, so that an exchange sets only what changed.
#ifndef PLATFORM_HTTP_TRANSFER_CONTEXT_H
#define PLATFORM_HTTP_TRANSFER_CONTEXT_H

#include <curl/curl.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Http {
namespace Library {

// The options that stay the same from one exchange to the next unless the
// session's settings differ.
struct FixedOptions {
  uint64_t bodyLimitBytes = 0;
  bool allowInsecureTls = false;
  std::string caFile;
  std::string proxy;
  std::string clientCertFile;
  std::string clientKeyFile;
};

// What the easy handle holds between exchanges. libcurl borrows the header list
// and the error buffer, so they live as long as the handle.
struct HandleState {
  using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

  bool configured = false;  // the fixed options are set as `fixed` says
  FixedOptions fixed;
  std::vector<std::string> headerLines;  // what `headers` was built from
  HeaderList headers{nullptr, &curl_slist_free_all};
  bool headersSet = false;
  std::string userAgent;     // the User-Agent option set, empty for none
  std::string customMethod;  // the custom method word set, empty for none
  char errorText[CURL_ERROR_SIZE] = {};
};

class TransferContext {
 public:
  // Null when libcurl cannot make the handles.
  static std::unique_ptr<TransferContext> Create();

  CURL* Easy() const { return easy_.get(); }
  CURLM* Multi() const { return multi_.get(); }
  HandleState& State() { return *state_; }
  // The thread that checked the context out last.
  std::thread::id LastUser() const { return lastUser_; }
  void SetLastUser(std::thread::id user) { lastUser_ = user; }

 private:
  using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
  using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

  TransferContext(EasyHandle easy, MultiHandle multi)
      : state_(std::make_unique<HandleState>()), multi_(std::move(multi)), easy_(std::move(easy)) {}

  // The easy handle goes before its multi (libcurl wants that) and before the
  // state it borrows from.
  std::unique_ptr<HandleState> state_;
  MultiHandle multi_;
  EasyHandle easy_;
  std::thread::id lastUser_;
};

}  // namespace Library
}  // namespace Http

#endif  // PLATFORM_HTTP_TRANSFER_CONTEXT_H
