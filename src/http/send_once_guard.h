// Sees every time libcurl is about to send the request of an attempt. libcurl
// sends a request again on a new connection when a reused one closed before any
// answer; the server may have read it, so a second send is aborted unless the
// method is safe (GET, HEAD), whose repetition changes nothing on the server.
#ifndef HTTP_SEND_ONCE_GUARD_H
#define HTTP_SEND_ONCE_GUARD_H

#include "http/request.h"

namespace Http {
namespace Library {

// True for the methods whose request goes out at most once per attempt.
inline bool SentOnce(Method method) { return method != Method::Get && method != Method::Head; }

class SendOnceGuard {
 public:
  // For a new attempt of a request with this method.
  void Reset(Method method) {
    sends_ = 0;
    resendRefused_ = false;
    resendAllowed_ = !SentOnce(method);
  }
  // True when the attempt was aborted because libcurl was about to send again.
  bool ResendRefused() const { return resendRefused_; }

  // CURLOPT_PREREQFUNCTION; self is the guard (CURLOPT_PREREQDATA).
  static int BeforeSend(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

 private:
  int sends_ = 0;
  bool resendRefused_ = false;
  bool resendAllowed_ = false;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_SEND_ONCE_GUARD_H
