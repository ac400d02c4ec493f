// The waiting completion handler.
#include "http_objects/waiting_handler.h"

namespace AccountServer {

void WaitingHandler::OnComplete(const Common::Error& error) {
  // Stored before signalling; the waiter reads it only after passing the event's
  // mutex, which orders the two.
  error_ = error;
  event_.Signal();
}

Common::Error WaitingHandler::Wait() {
  event_.Wait(Common::Event::kInfinite);
  return error_;
}

}  // namespace AccountServer
