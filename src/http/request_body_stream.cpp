// A body reports its outcome to an action handler after its writes to the stream
// complete; the reader waits for that report, which normally has arrived already.
#include "request_body_stream.h"

#include <condition_variable>
#include <utility>

#include "error_codes.h"
#include "sites.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

// How often a reader waiting for a slow body looks at the stop flag.
constexpr std::chrono::milliseconds kStopCheckInterval(10);

class BodyOutcome : public Async::ActionHandler {
 public:
  void OnComplete(const Common::Error& error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
    done_ = true;
    changed_.notify_all();
  }

  // False when stop or the deadline came first; else error is the body's outcome,
  // taken under the same lock.
  bool Wait(const std::atomic<bool>& stop, std::chrono::steady_clock::time_point deadline,
            Common::Error& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (stop.load() || std::chrono::steady_clock::now() >= deadline) return false;
      changed_.wait_for(lock, kStopCheckInterval);
    }
    error = error_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  Common::Error error_;
};

void Gather(BlockList blocks, RequestBytes& out) {
  out = RequestBytes();
  for (const Block& block : blocks) out.size += block.size;
  if (blocks.size() == 1) {
    out.data = reinterpret_cast<const char*>(blocks.front().data.get());
  } else if (out.size > 0) {
    out.joined.reserve(out.size);
    for (const Block& block : blocks) {
      out.joined.append(reinterpret_cast<const char*>(block.data.get()), block.size);
    }
    out.data = out.joined.data();
  }
  out.blocks = std::move(blocks);
}

}  // namespace

uint64_t RequestBodyStream::BytesWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytesWritten_;
}

Common::Error RequestBodyStream::Abort(const Common::Error& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  abortReason_ = reason;
  return Common::Error();
}

void RequestBodyStream::WriteAsync(const BlockList& blocks,
                                   std::shared_ptr<Streams::AsyncWriteHandler> handler) {
  Common::Error outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abortReason_.IsFailure()) {
      outcome = abortReason_;
    } else {
      // Empty blocks add nothing to send (a request without a body writes one).
      for (const Block& block : blocks) {
        if (block.size == 0) continue;
        blocks_.push_back(block);
        bytesWritten_ += block.size;
      }
    }
  }
  if (handler) handler->OnWriteComplete(outcome);
}

BlockList RequestBodyStream::TakeBlocks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(blocks_);
}

Common::Error ReadRequestBody(Body& body, const std::atomic<bool>& stop,
                              std::chrono::steady_clock::time_point deadline, RequestBytes& out) {
  RequestBodyStream stream;
  BodyOutcome outcome;
  std::shared_ptr<Async::Job> job = body.AsyncWrite(stream, outcome);
  Common::Error error;
  if (!outcome.Wait(stop, deadline, error)) {
    if (job) job->Cancel();
    if (stop.load())
      return MakeError(Sites::kBodyStopped, Code::kStopped, "The HTTP client was stopped.");
    return MakeError(Sites::kBodyTimedOut, Code::kTimedOut,
                     "The request body was not ready in time.");
  }
  if (error.IsFailure()) {
    Common::Error failure = MakeError(Sites::kBodyUnreadable, Code::kBodyUnreadable,
                                      "The request body could not be read.");
    return failure.SetCause(error);
  }
  Gather(stream.TakeBlocks(), out);
  return Common::Error();
}

}  // namespace Library
}  // namespace Http
