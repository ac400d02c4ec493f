// Making the handles of a transfer context, and the easy handle of an attempt.
#include "transfer_context.h"

#include <algorithm>

#include "connection_lifetime.h"

namespace Http {
namespace Library {
namespace {

// The origins whose last answer a context remembers.
constexpr size_t kMostOrigins = 8;

// The entry of origin in answers (const or not), or null.
template <typename Answers>
auto FindOrigin(Answers& answers, std::string_view origin) -> decltype(answers.data()) {
  for (auto& answer : answers) {
    if (answer.origin == origin) return &answer;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TransferContext> TransferContext::Create() {
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  MultiHandle multi(curl_multi_init(), &curl_multi_cleanup);
  ShareHandle share(curl_share_init(), &curl_share_cleanup);
  if (!easy || !multi || !share) return nullptr;
  // A copied handle starts without TLS sessions; the share keeps them across
  // attempts, so that a new connection to a known peer can resume. One thread
  // uses a context at a time, so the share needs no locks.
  if (curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
    return nullptr;
  }
  // A reset keeps the share, so a performed template keeps it for its life.
  if (ReperformsHandles() && curl_easy_setopt(easy.get(), CURLOPT_SHARE, share.get()) != CURLE_OK) {
    return nullptr;
  }
  std::unique_ptr<TransferContext> context(
      new TransferContext(std::move(easy), std::move(multi), std::move(share)));
  context->state_->connectionLifetimeSeconds = ConnectionLifetime::Draw();
  return context;
}

void TransferContext::NoteAnswer(std::string_view origin, const KeepAliveHint& keepAlive,
                                 Clock::time_point now) {
  if (LastAnswer* known = FindOrigin(lastAnswers_, origin)) {
    known->at = now;
    known->keepAlive = keepAlive;
    return;
  }
  // libcurl keeps a few connections per context; the oldest origin goes first.
  if (lastAnswers_.size() >= kMostOrigins) {
    lastAnswers_.erase(
        std::min_element(lastAnswers_.begin(), lastAnswers_.end(),
                         [](const LastAnswer& a, const LastAnswer& b) { return a.at < b.at; }));
  }
  lastAnswers_.push_back(LastAnswer{std::string(origin), now, keepAlive});
}

bool TransferContext::MayBeClosing(std::string_view origin, bool sentOnce,
                                   Clock::time_point now) const {
  const LastAnswer* last = FindOrigin(lastAnswers_, origin);
  // A connection that got no answer yet (its exchange failed) has no known age.
  if (last == nullptr) return sentOnce;
  const Clock::duration idle = now - last->at;
  const KeepAliveHint& keepAlive = last->keepAlive;
  if (keepAlive.maxRequests == 0) return true;
  // A second's margin, as the server's timer starts a little before our clock.
  if (keepAlive.timeoutSeconds >= 0 &&
      idle >= std::chrono::seconds(keepAlive.timeoutSeconds) - std::chrono::seconds(1)) {
    return true;
  }
  return sentOnce && idle > kSendOnceIdleLimit;
}

bool TransferContext::DropConnectionsThatMayBeClosing(std::string_view origin, bool sentOnce,
                                                      Clock::time_point now) {
  if (state_->sockets.Empty()) return true;
  if (!MayBeClosing(origin, sentOnce, now) && !state_->sockets.AnyReadable()) {
    state_->sockets.ArmForReuse();
    return true;
  }
  // libcurl has no call to close one cached connection: a new multi handle
  // starts with an empty cache, and freeing the old one closes its connections.
  multi_.reset();
  state_->sockets.Forget();
  lastAnswers_.clear();
  multi_.reset(curl_multi_init());
  return multi_ != nullptr;
}

bool TransferContext::ReperformsHandles() {
  static const bool reperforms = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080100;
  return reperforms;
}

TransferContext::AttemptHandle TransferContext::HandleForAttempt() const {
  if (ReperformsHandles()) return AttemptHandle(template_.get(), [](CURL*) {});
  // The copy takes the template's options: texts are copied, pointers (header
  // list, error buffer, callback data) are borrowed; the share is not inherited.
  AttemptHandle easy(curl_easy_duphandle(template_.get()), &curl_easy_cleanup);
  if (!easy) return easy;
  if (curl_easy_setopt(easy.get(), CURLOPT_SHARE, share_.get()) != CURLE_OK) {
    return AttemptHandle(nullptr, &curl_easy_cleanup);
  }
  return easy;
}

}  // namespace Library
}  // namespace Http
