// The libcurl options of one attempt: method, URL, exactly the request's headers,
// body, time-outs, TLS, proxy and the response callbacks. Owns what libcurl
// borrows for the attempt (the header list and the error buffer).
#ifndef PLATFORM_HTTP_TRANSFER_OPTIONS_H
#define PLATFORM_HTTP_TRANSFER_OPTIONS_H

#include <curl/curl.h>

#include <memory>

#include "effective_settings.h"
#include "request_body_stream.h"
#include "request_plan.h"
#include "response_collector.h"

namespace Http {
namespace Library {

class TransferOptions {
 public:
  TransferOptions(CURL* easy, const EffectiveSettings& settings, const RequestPlan& plan,
                  const RequestBytes& body, ResponseCollector& collector);
  // Resets the handle, so that it keeps no pointer to what this object owns.
  ~TransferOptions();
  TransferOptions(const TransferOptions&) = delete;
  TransferOptions& operator=(const TransferOptions&) = delete;

  // Resets the handle (its connections stay) and sets every option; false when
  // libcurl refuses one. remainingMs is what is left of the whole exchange.
  bool Apply(long remainingMs);
  // The option that was refused.
  const char* Failure() const { return failure_; }
  // libcurl's detailed text of the attempt's failure, empty if it gave none.
  const char* ErrorText() const { return errorText_; }

 private:
  bool Set(CURLoption option, long value);
  bool SetLarge(CURLoption option, curl_off_t value);
  bool Set(CURLoption option, const void* value);
  bool SetText(CURLoption option, const std::string& value);
  using DataCallback = size_t (*)(char*, size_t, size_t, void*);
  bool Set(CURLoption option, DataCallback callback);
  bool Refused(CURLoption option);
  bool ApplyMethodAndBody();
  bool ApplyHeaders();
  bool ApplyTls();
  bool ApplyCallbacks();

  CURL* easy_;
  const EffectiveSettings& settings_;
  const RequestPlan& plan_;
  const RequestBytes& body_;
  ResponseCollector& collector_;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_;
  char errorText_[CURL_ERROR_SIZE] = {};
  const char* failure_ = "";
};

}  // namespace Library
}  // namespace Http

#endif  // PLATFORM_HTTP_TRANSFER_OPTIONS_H
