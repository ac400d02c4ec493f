// Making the handles of a transfer context, and the easy handle of an attempt.
#include "transfer_context.h"

namespace Http {
namespace Library {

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
  return std::unique_ptr<TransferContext>(
      new TransferContext(std::move(easy), std::move(multi), std::move(share)));
}

bool TransferContext::DropConnectionsWithUnreadBytes() {
  if (!state_->sockets.AnyReadable()) return true;
  // libcurl has no call to close one cached connection: a new multi handle
  // starts with an empty cache, and freeing the old one closes its connections.
  multi_.reset();
  state_->sockets.Forget();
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
