// The output stream a request body writes itself to, and the reading of a request
// body through the body's own AsyncWrite.
#ifndef HTTP_REQUEST_BODY_STREAM_H
#define HTTP_REQUEST_BODY_STREAM_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "http/http_library.h"

namespace Http {
namespace Library {

// Keeps the blocks it is given (sharing their bytes) and completes every write at
// once, so a body that writes synchronously is read before AsyncWrite returns.
class RequestBodyStream : public Streams::AsyncOutputStream {
 public:
  uint64_t BytesWritten() const override;
  // Later writes fail with reason.
  Common::Error Abort(const Common::Error& reason) override;
  void WriteAsync(const BlockList& blocks,
                  std::shared_ptr<Streams::AsyncWriteHandler> handler) override;
  BlockList TakeBlocks();

 private:
  mutable std::mutex mutex_;
  BlockList blocks_;
  uint64_t bytesWritten_ = 0;
  Common::Error abortReason_;
};

// A request body's bytes: one block is used in place, several are joined.
struct RequestBytes {
  BlockList blocks;
  std::string joined;
  const char* data = nullptr;
  size_t size = 0;
};

// Reads body into out. Gives up (cancelling the body's job) when stop becomes true
// or the deadline passes. The failure has code kBodyUnreadable or kStopped.
Common::Error ReadRequestBody(Body& body, const std::atomic<bool>& stop,
                              std::chrono::steady_clock::time_point deadline, RequestBytes& out);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_REQUEST_BODY_STREAM_H
