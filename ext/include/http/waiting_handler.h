// The completion handler a sending thread blocks on until the HTTP library
// reports the end of the exchange.
#ifndef HTTP_WAITING_HANDLER_H
#define HTTP_WAITING_HANDLER_H

#include "account_server/error.h"
#include "core/common/unix/event_unix.h"
#include "http/async.h"

namespace Http {
namespace Async {

class WaitingHandler : public ActionHandler {
 public:
  // Stores the outcome, then wakes the waiting thread. Expects one call; a second
  // one replaces the stored outcome.
  void OnComplete(const Common::Error& error) override;
  // Blocks, without a time-out, until OnComplete has been called (returns at once
  // when it already was) and returns the outcome.
  Common::Error Wait();

 private:
  Common::Event event_;  // auto-reset
  Common::Error error_;
};

}  // namespace Async
}  // namespace Http

#endif  // HTTP_WAITING_HANDLER_H
