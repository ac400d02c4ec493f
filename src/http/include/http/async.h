// Asynchronous actions and their completion: a job that can be cancelled, and the
// handlers that receive an action's outcome as a Common::Error.
#ifndef HTTP_HTTP_ASYNC_H
#define HTTP_HTTP_ASYNC_H

#include "account_server/error.h"
#include "account_server/non_copyable.h"

namespace Http {
namespace Async {

// A running action; always held through a std::shared_ptr. Releasing it does not
// cancel it.
class Job : private Common::NonCopyable {
 public:
  // Asks the running action to stop.
  virtual void Cancel() = 0;
};

// Receives the outcome of an action, on whatever thread the action ends.
class ActionHandler : private Common::NonCopyable {
 public:
  virtual void OnComplete(const Common::Error& error) = 0;
};

}  // namespace Async

namespace Streams {

// Receives the outcome of a stream write.
class AsyncWriteHandler : private Common::NonCopyable {
 public:
  virtual void OnWriteComplete(const Common::Error& error) = 0;
};

}  // namespace Streams
}  // namespace Http

#endif  // HTTP_HTTP_ASYNC_H
