// The HTTP library's output stream, to which a request body writes itself.
#ifndef HTTP_HTTP_ASYNC_OUTPUT_STREAM_H
#define HTTP_HTTP_ASYNC_OUTPUT_STREAM_H

#include <cstdint>
#include <memory>

#include "account_server/error.h"
#include "account_server/non_copyable.h"
#include "async.h"
#include "body.h"

namespace Http {
namespace Streams {

class AsyncOutputStream : private Common::NonCopyable {
 public:
  // Bytes accepted so far. The account server client library does not call it.
  virtual uint64_t BytesWritten() const = 0;
  // Stops the pending write with reason; the write's handler then learns of it.
  virtual Common::Error Abort(const Common::Error& reason) = 0;
  // Writes all blocks in order, then calls handler->OnWriteComplete once.
  virtual void WriteAsync(const BlockList& blocks, std::shared_ptr<AsyncWriteHandler> handler) = 0;
};

}  // namespace Streams
}  // namespace Http

#endif  // HTTP_HTTP_ASYNC_OUTPUT_STREAM_H
