// A transfer context: a multi handle whose connection cache keeps the context's
// keep-alive connections, and a template easy handle holding the options.
// Before libcurl 8.1.0 the template is never performed and every attempt runs on
// a fresh copy of it: those versions keep a pointer to the last header of a
// handle's previous transfer and read it, freed, when the next response starts
// with a folded header line. From 8.1.0 on the template itself is performed,
// which saves a copy's allocations on every call. The running libcurl decides,
// never the headers built against. The context also keeps what the template was
// last set up with, so that an exchange sets only what changed.
#ifndef HTTP_TRANSFER_CONTEXT_H
#define HTTP_TRANSFER_CONTEXT_H

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "connection_sockets.h"
#include "effective_settings.h"
#include "keep_alive_hint.h"
#include "tls_alert_watch.h"

namespace Http {
namespace Library {

// What the template holds between exchanges. libcurl borrows the header list and
// the error buffer (its copies borrow them too), so they live as long as the context.
struct HandleState {
  using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

  bool configured = false;  // the template's fixed options are set as `fixed` says
  FixedOptions fixed;
  std::string headerLines;  // what `headers` was built from
  HeaderList headers{nullptr, &curl_slist_free_all};
  bool headersSet = false;
  bool headersForBody = false;  // `headers` holds back libcurl's body headers
  std::string userAgent;        // the User-Agent option set, empty for none
  std::string customMethod;     // the custom method word set, empty for none
  // Attempt options that keep their value from one exchange to the next; -1 and
  // null: not set since the last reset.
  long httpVersion = -1;
  long connectTimeoutMs = -1;
  const void* headerData = nullptr;
  const void* writeData = nullptr;
  const void* prereqData = nullptr;
  // How long the context's connections are reused at most, drawn once per
  // context (see ConnectionLifetime).
  long connectionLifetimeSeconds = 0;
  char errorText[CURL_ERROR_SIZE] = {};
  // Borrowed by the connections' socket and TLS callbacks, so they outlive the
  // multi handle.
  ConnectionSockets sockets;
  TlsAlertWatch tlsAlerts;
};

class TransferContext {
 public:
  using Clock = std::chrono::steady_clock;
  using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
  // Owns a copy of the template, or only borrows the template itself.
  using AttemptHandle = std::unique_ptr<CURL, void (*)(CURL*)>;

  // Null when libcurl cannot make the handles.
  static std::unique_ptr<TransferContext> Create();

  // True when the running libcurl may perform one handle again (8.1.0 and later).
  static bool ReperformsHandles();

  // The handle the options are set on.
  CURL* Template() const { return template_.get(); }
  CURLM* Multi() const { return multi_.get(); }
  // The handle an attempt performs, sharing the context's TLS sessions: the
  // template where libcurl re-performs handles safely, otherwise a copy of it
  // that has never done a transfer; null when libcurl cannot make the copy. It
  // must be out of the multi handle before it is freed.
  AttemptHandle HandleForAttempt() const;
  HandleState& State() { return *state_; }
  // Before an exchange to origin ("scheme://host:port"): every connection of the
  // context is closed, so that none of them is reused, when one may be closing
  // or holds what nobody asked for: a kept-alive connection has bytes to read
  // (an unasked answer, or its end); the origin's last answer said, in its
  // Keep-Alive field, that the connection is at its last request or less than a
  // second from its idle time-out; or a request that goes out once would find
  // the origin's connection idle for longer than kSendOnceIdleLimit (or of
  // unknown age). The connections that stay get the user time-out of a reuse
  // (ConnectionSockets::ArmForReuse). False when no new multi handle could be
  // made; the context is then unusable.
  bool DropConnectionsThatMayBeClosing(std::string_view origin, bool sentOnce,
                                       Clock::time_point now = Clock::now());
  // After an exchange with origin that got an answer: what it said of its connection.
  void NoteAnswer(std::string_view origin, const KeepAliveHint& keepAlive,
                  Clock::time_point now = Clock::now());
  // The thread that checked the context out last, and the pool's fork generation
  // then (see ContextPool).
  std::thread::id LastUser() const { return lastUser_; }
  unsigned ForkGeneration() const { return forkGeneration_; }
  void SetLastUser(std::thread::id user, unsigned forkGeneration) {
    lastUser_ = user;
    forkGeneration_ = forkGeneration;
  }

 private:
  using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
  using ShareHandle = std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)>;

  TransferContext(EasyHandle easy, MultiHandle multi, ShareHandle share)
      : state_(std::make_unique<HandleState>()),
        share_(std::move(share)),
        multi_(std::move(multi)),
        template_(std::move(easy)) {}

  bool MayBeClosing(std::string_view origin, bool sentOnce, Clock::time_point now) const;

  // The template goes before the multi, the multi (and its connections) before
  // the TLS sessions, and all of them before the state they borrow from.
  std::unique_ptr<HandleState> state_;
  ShareHandle share_;
  MultiHandle multi_;
  EasyHandle template_;
  // The last answer from each origin the context's connections lead to.
  struct LastAnswer {
    std::string origin;
    Clock::time_point at;
    KeepAliveHint keepAlive;
  };

  std::thread::id lastUser_;
  unsigned forkGeneration_ = 0;
  std::vector<LastAnswer> lastAnswers_;  // one or two entries: a search is cheapest
};

// How long a kept-alive connection may have been idle for a request that goes
// out once (not GET or HEAD): a server may close it at the moment the request
// arrives, and such a request is not sent again. Servers close idle connections
// after 1 s at the shortest in common configurations (5 s for Node.js and Apache).
constexpr TransferContext::Clock::duration kSendOnceIdleLimit = std::chrono::milliseconds(500);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_TRANSFER_CONTEXT_H
