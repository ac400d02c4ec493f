// The pre-request callback: the first send of an attempt goes, any later one is
// a silent re-send and is aborted.
#include "send_once_guard.h"

#include <curl/curl.h>

namespace Http {
namespace Library {

int SendOnceGuard::BeforeSend(void* self, char*, char*, int, int) {
  auto* guard = static_cast<SendOnceGuard*>(self);
  if (++guard->sends_ == 1) return CURL_PREREQFUNC_OK;
  guard->resendRefused_ = true;
  return CURL_PREREQFUNC_ABORT;
}

}  // namespace Library
}  // namespace Http
