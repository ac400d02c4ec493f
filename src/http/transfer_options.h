// The libcurl options of one attempt: method, URL, exactly the request's headers,
// body, time-outs, TLS, proxy, the response callbacks and how long connections are
// reused (the connection defences), set on the context's
// template handle. The template keeps its options between exchanges (see
// HandleState): an attempt sets what belongs to the request and touches the
// settings only when they differ from the last ones.
#ifndef HTTP_TRANSFER_OPTIONS_H
#define HTTP_TRANSFER_OPTIONS_H

#include <curl/curl.h>

#include <memory>
#include <type_traits>

#include "effective_settings.h"
#include "request_body_stream.h"
#include "request_plan.h"
#include "response_collector.h"
#include "send_once_guard.h"
#include "tls_alert_watch.h"
#include "transfer_context.h"

namespace Http {
namespace Library {

class TransferOptions {
 public:
  TransferOptions(CURL* easy, HandleState& state, const EffectiveSettings& settings,
                  const RequestPlan& plan, const RequestBytes& body, ResponseCollector& collector,
                  SendOnceGuard& guard);
  TransferOptions(const TransferOptions&) = delete;
  TransferOptions& operator=(const TransferOptions&) = delete;

  // Sets every option of the attempt (the connections stay); false when libcurl
  // refuses one. remainingMs is what is left of the whole exchange.
  bool Apply(long remainingMs);
  // The option that was refused.
  const char* Failure() const { return failure_; }
  // libcurl's detailed text of the attempt's failure, empty if it gave none.
  const char* ErrorText() const { return state_.errorText; }

 private:
  // Every option takes a long, a curl_off_t, a pointer or a callback; an int
  // would be read as a long by libcurl's variadic setter.
  template <typename Value>
  bool Set(CURLoption option, Value value) {
    static_assert(std::is_same_v<Value, long> || std::is_pointer_v<Value>,
                  "libcurl options take a long, a curl_off_t or a pointer");
    return curl_easy_setopt(easy_, option, value) == CURLE_OK || Refused(option);
  }
  // Sets option only when value differs from held, what the template holds, and
  // then remembers it: most exchanges would set the same value again.
  template <typename Value>
  bool SetChanged(CURLoption option, Value value, Value& held) {
    if (held == value) return true;
    if (!Set(option, value)) return false;
    held = value;
    return true;
  }
  bool SetText(CURLoption option, const std::string& value);
  bool Refused(CURLoption option);
  bool ApplyFixed();
  bool ApplyConnectionDefences();
  bool ApplyMethodAndBody();
  bool ApplyCustomMethod(const std::string& word);
  bool ApplyHeaders();
  // forBody: the request sends a body (see ApplyMethodAndBody).
  bool BuildHeaderList(bool forBody);
  bool ApplyUserAgent();
  bool ApplyTls();
  bool ApplyKeyPassword();
  bool ApplyCallbacks();
  bool ApplyTlsAlertWatch();
  bool ApplyWireTrace();

  CURL* easy_;
  HandleState& state_;
  const EffectiveSettings& settings_;
  const RequestPlan& plan_;
  const RequestBytes& body_;
  ResponseCollector& collector_;
  SendOnceGuard& guard_;
  const char* failure_ = "";
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_TRANSFER_OPTIONS_H
