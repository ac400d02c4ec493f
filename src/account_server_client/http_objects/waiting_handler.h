// The completion handler a sending thread blocks on until the HTTP library
// reports the end of the exchange.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_WAITING_HANDLER_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_WAITING_HANDLER_H

#include "account_server/error.h"
#include "http/async.h"
#include "posix/event_unix.h"

namespace AccountServer {

class WaitingHandler : public Http::Async::ActionHandler {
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

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_WAITING_HANDLER_H
