// The pre-request callback: the first send of an attempt goes, a later one is a
// silent re-send and is aborted unless the method is safe.
#include "send_once_guard.h"

#include <curl/curl.h>

namespace Http {
namespace Library {

int SendOnceGuard::BeforeSend(void* self, char*, char*, int, int) {
  auto* guard = static_cast<SendOnceGuard*>(self);
  if (++guard->sends_ == 1 || guard->resendAllowed_) return CURL_PREREQFUNC_OK;
  guard->resendRefused_ = true;
  return CURL_PREREQFUNC_ABORT;
}

}  // namespace Library
}  // namespace Http
