// The exchange: configure the context's template, run it (or a fresh copy) with
// curl_multi_perform and curl_multi_poll (so that Stop can wake it with
// curl_multi_wakeup), map the result.
#include "exchange.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "error_codes.h"
#include "proxy_name.h"
#include "send_once_guard.h"
#include "sites.h"
#include "transfer_options.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

// The longest a transfer sleeps in curl_multi_poll before looking at its state.
constexpr int kPollMilliseconds = 1000;

struct AttemptResult {
  bool finished = false;  // libcurl reported the transfer done with code
  CURLcode code = CURLE_OK;
  bool multiFailed = false;
};

using Clock = std::chrono::steady_clock;

long RemainingMilliseconds(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<long>(std::max<int64_t>(left.count(), 0));
}

void ReadDone(CURLM* multi, CURL* easy, AttemptResult& result) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
      result.finished = true;
      result.code = message->data.result;
    }
  }
}

AttemptResult Drive(CURLM* multi, CURL* easy, const ActiveTransfer& transfer) {
  AttemptResult result;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    result.multiFailed = true;
    return result;
  }
  int running = 1;
  while (!transfer.stop) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result.multiFailed = true;
      break;
    }
    if (running == 0) break;
    if (curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
      result.multiFailed = true;
      break;
    }
  }
  ReadDone(multi, easy, result);
  curl_multi_remove_handle(multi, easy);
  return result;
}

bool RequestSent(CURL* easy) {
  long requestBytes = 0;
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
  return requestBytes > 0;
}

// Only failures before any request byte went out may be tried again.
bool MayRetry(CURL* easy, CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      break;
    default:
      return false;
  }
  return !RequestSent(easy);
}

// A kept-alive connection that ended (closed or reset) after the request went
// out and before any answer byte: the server may have read the request or not.
// libcurl 7.88 then sends any request again on a new connection, libcurl 8 only
// after some of these endings, so libhttp decides, whichever libcurl runs.
bool DiedUnanswered(CURL* easy, CURLcode code, const ResponseCollector& collector) {
  if (code != CURLE_RECV_ERROR && code != CURLE_SEND_ERROR && code != CURLE_GOT_NOTHING) {
    return false;
  }
  long newConnections = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
  return newConnections == 0 && !collector.SawStatusLine() && RequestSent(easy);
}

// libcurl also reports an answer whose status line it cannot read (not HTTP at
// all, a bad code or version; which ones differ between versions) as an
// unsupported protocol; only a refusal before any request byte went out is the
// URL's fault.
bool AnswerNotHttp(CURL* easy, CURLcode code) {
  return code == CURLE_UNSUPPORTED_PROTOCOL && RequestSent(easy);
}

// The kernel gave up on the connection: its user time-out (see
// ConnectionSockets::ArmForReuse) or keepalive found the peer gone. That is a
// time-out, whichever way libcurl met it: by the errno it kept (cleared when a
// handle is added from 8.x on; before 8.1.0 every attempt has a fresh copy), or,
// where a later failure replaced it, by what the kernel said as the connection
// was closed.
bool ConnectionTimedOut(CURL* easy, CURLcode code, const ConnectionSockets& sockets) {
  if (code != CURLE_RECV_ERROR && code != CURLE_SEND_ERROR) return false;
  long osErrno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  return osErrno == ETIMEDOUT || sockets.ClosedATimedOutConnection();
}

uint32_t CodeFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Code::kTimedOut;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return Code::kConnectFailed;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Code::kInvalidUrl;
    case CURLE_FILESIZE_EXCEEDED:
      return Code::kResponseTooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return Code::kTlsFailed;
    default:
      return Code::kTransferFailed;
  }
}

const char* SummaryFor(uint32_t code) {
  switch (code) {
    case Code::kTimedOut:
      return "The HTTP exchange timed out";
    case Code::kConnectFailed:
      return "Could not connect";
    case Code::kInvalidUrl:
      return "The request URL cannot be used";
    case Code::kResponseTooLarge:
      return "The response body is larger than the limit";
    case Code::kTlsFailed:
      return "The TLS connection failed";
    case Code::kMalformedAnswer:
      return "The answer is malformed";
    case Code::kNotResent:
      return "The request was sent once and got no answer";
    default:
      return "The HTTP exchange failed";
  }
}

Common::Error CurlFailure(const Common::LineTag& tag, uint32_t code, CURLcode curlCode,
                          const char* detail, const std::string& url,
                          const std::string& summary = std::string()) {
  ErrorDetails details;
  details.curlError = detail[0] != '\0' ? detail : curl_easy_strerror(curlCode);
  details.message = (summary.empty() ? SummaryFor(code) : summary) + ": " + details.curlError;
  details.url = url;
  details.curlCode = static_cast<uint64_t>(curlCode);
  return MakeError(tag, code, details);
}

// libcurl 7.88 refuses a folded first header line itself, before the header
// callback sees it: as a bad argument, or as a header without a colon.
bool RefusedFirstFieldLine(CURLcode code, const ResponseCollector& collector) {
  return (code == CURLE_BAD_FUNCTION_ARGUMENT || code == CURLE_WEIRD_SERVER_REPLY) &&
         collector.AtFirstFieldLine();
}

// For the failures that are the proxy's, a summary naming the proxy (never its
// credentials); empty for the others.
std::string ProxySummary(CURL* easy, CURLcode code, const std::string& proxy) {
  if (proxy.empty()) return std::string();
  long tunnelStatus = 0;
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
  // With a proxy, libcurl connects to nothing else.
  const bool proxysOwn =
      code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT || tunnelStatus >= 300;
  if (!proxysOwn) return std::string();
  std::string named = ProxyWithoutCredentials(proxy);
  named = named.empty() ? "the proxy" : "the proxy " + named;
  if (code == CURLE_COULDNT_RESOLVE_PROXY) return "Could not resolve " + named;
  if (code == CURLE_COULDNT_CONNECT) return "Could not connect to " + named;
  return "The tunnel through " + named + " was refused";
}

Common::Error AttemptFailure(CURL* easy, const AttemptResult& result,
                             const ResponseCollector& collector, const SendOnceGuard& guard,
                             const HandleState& state, const char* detail, const std::string& url,
                             const std::string& proxy) {
  const TlsAlertWatch& tlsAlerts = state.tlsAlerts;
  const ConnectionSockets& sockets = state.sockets;
  if (result.multiFailed || !result.finished) {
    return MakeError(Sites::kTransferNotRun, Code::kSetupFailed,
                     "libcurl could not run the transfer.");
  }
  // A refusal by TLS, even one that came after the handshake, on the first read.
  if (tlsAlerts.FatalAlertReceived()) {
    return CurlFailure(Sites::kTlsAlert, Code::kTlsFailed, result.code, detail, url);
  }
  if (guard.ResendRefused() || DiedUnanswered(easy, result.code, collector)) {
    return CurlFailure(Sites::kNotResent, Code::kNotResent, result.code,
                       "the connection closed after the request was sent; not re-sent", url);
  }
  if (collector.BodyTooLarge()) {
    return CurlFailure(Sites::kResponseTooLarge, Code::kResponseTooLarge, CURLE_FILESIZE_EXCEEDED,
                       "the response body exceeds the configured limit", url);
  }
  if (collector.BadStatusLine()) {
    return CurlFailure(Sites::kBadStatusLine, Code::kMalformedAnswer, result.code,
                       "the status line has no three-digit code", url);
  }
  if (AnswerNotHttp(easy, result.code)) {
    return CurlFailure(Sites::kAnswerNotHttp, Code::kMalformedAnswer, result.code, detail, url);
  }
  if (collector.Malformed()) {
    return CurlFailure(Sites::kConflictingFraming, Code::kMalformedAnswer, result.code,
                       "conflicting Content-Length values or a folded first header line", url);
  }
  if (RefusedFirstFieldLine(result.code, collector)) {
    return CurlFailure(Sites::kFoldedFirstHeaderLine, Code::kMalformedAnswer, result.code,
                       detail[0] != '\0' ? detail : "the first header line is folded", url);
  }
  if (collector.Faulted()) {
    return CurlFailure(Sites::kOutOfMemoryReceiving, Code::kTransferFailed, CURLE_OUT_OF_MEMORY,
                       "out of memory while receiving", url);
  }
  // After the send-once check: a request that may have reached the server says so.
  if (ConnectionTimedOut(easy, result.code, sockets)) {
    return CurlFailure(Sites::kConnectionTimedOut, Code::kTimedOut, result.code, detail, url,
                       "The connection timed out");
  }
  return CurlFailure(Sites::kTransferFailed, CodeFor(result.code), result.code, detail, url,
                     ProxySummary(easy, result.code, proxy));
}

Common::Error OptionRefused(const char* option, const std::string& url) {
  ErrorDetails details;
  details.message = std::string("libcurl refused the option ") + option + ".";
  details.url = url;
  return MakeError(Sites::kOptionRefused, Code::kSetupFailed, details);
}

Common::Error StoppedFailure(const std::string& url) {
  ErrorDetails details;
  details.message = "The HTTP client was stopped while the request was in progress.";
  details.url = url;
  return MakeError(Sites::kStoppedInProgress, Code::kStopped, details);
}

class Attempts {
 public:
  Attempts(TransferContext& context, const ActiveTransfer& transfer,
           const EffectiveSettings& settings, const RequestPlan& plan, const RequestBytes& body)
      : context_(context),
        transfer_(transfer),
        settings_(settings),
        plan_(plan),
        body_(body),
        collector_(settings.fixed.bodyLimitBytes) {}

  Common::Error Run(Clock::time_point deadline, std::unique_ptr<ReceivedResponse>& response) {
    for (int attempt = 1;; ++attempt) {
      collector_.Reset();
      guard_.Reset(plan_.code);
      context_.State().tlsAlerts.Reset();
      context_.State().sockets.ForgetClosedTimeOuts();
      TransferOptions options(context_.Template(), context_.State(), settings_, plan_, body_,
                              collector_, guard_);
      if (!options.Apply(RemainingMilliseconds(deadline))) {
        return OptionRefused(options.Failure(), plan_.url);
      }
      // A copy where libcurl cannot re-perform a handle safely (see TransferContext).
      TransferContext::AttemptHandle easy = context_.HandleForAttempt();
      if (!easy) {
        return MakeError(Sites::kNoTransferCopy, Code::kSetupFailed,
                         "libcurl could not copy a transfer.");
      }
      AttemptResult result = Drive(context_.Multi(), easy.get(), transfer_);
      if (!result.finished && transfer_.stop) return StoppedFailure(plan_.url);
      if (result.finished && result.code == CURLE_OK) {
        context_.NoteAnswer(Origin(plan_), collector_.KeepAlive());
        response = collector_.TakeResponse(StatusCode(easy.get()));
        return Common::Error();
      }
      const bool inTime = RemainingMilliseconds(deadline) > 0 && !transfer_.stop;
      // A GET or HEAD changes nothing on the server: sent once more, on a new
      // connection, as libcurl itself does after most such endings.
      if (result.finished && inTime && !repeatedSafeRequest_ && !SentOnce(plan_.code) &&
          DiedUnanswered(easy.get(), result.code, collector_)) {
        repeatedSafeRequest_ = true;
        --attempt;  // not one of the connection attempts the settings allow
        continue;
      }
      bool again = result.finished && attempt < settings_.connectionAttempts && inTime &&
                   MayRetry(easy.get(), result.code);
      if (!again) {
        return AttemptFailure(easy.get(), result, collector_, guard_, context_.State(),
                              options.ErrorText(), plan_.url, settings_.fixed.proxy);
      }
    }
  }

 private:
  static uint16_t StatusCode(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<uint16_t>(status);
  }

  TransferContext& context_;
  const ActiveTransfer& transfer_;
  const EffectiveSettings& settings_;
  const RequestPlan& plan_;
  const RequestBytes& body_;
  ResponseCollector collector_;
  SendOnceGuard guard_;
  bool repeatedSafeRequest_ = false;
};

}  // namespace

Common::Error PerformExchange(TransferContext& context, const ActiveTransfer& transfer,
                              const EffectiveSettings& settings, const RequestPlan& plan,
                              const RequestBytes& body, Clock::time_point deadline,
                              std::unique_ptr<ReceivedResponse>& response) {
  return Attempts(context, transfer, settings, plan, body).Run(deadline, response);
}

}  // namespace Library
}  // namespace Http
