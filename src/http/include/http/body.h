// The body interface that requests and responses carry, and the shared byte block
// it is made of. The HTTP library reads request bodies through AsyncWrite and makes
// response bodies of its own; the library reads those through IsBuffered, Data, Size.
#ifndef HTTP_HTTP_BODY_H
#define HTTP_HTTP_BODY_H

#include <cstdint>
#include <memory>
#include <vector>

#include "account_server/non_copyable.h"
#include "async.h"

namespace Http {

namespace Streams {
class AsyncOutputStream;
}

// A unit of a chain body. Copying a block shares its bytes.
struct Block {
  std::shared_ptr<const uint8_t> data;  // released as its creator chose
  uint32_t size = 0;                    // bytes at data that belong to the body
  uint32_t capacity = 0;                // bytes available at data
};

using BlockList = std::vector<Block>;

class Body : private Common::NonCopyable {
 public:
  // True when the bytes are in memory and can be read with Data and Size.
  virtual bool IsBuffered() const = 0;
  // At least min(n, Size()) contiguous bytes from the first one; null without blocks.
  virtual const uint8_t* Data(uint32_t n) const = 0;
  virtual uint32_t Size() const = 0;
  // Writes the content to stream and reports the outcome to handler. Both must stay
  // alive until the handler has been called or the job has been cancelled.
  virtual std::shared_ptr<Async::Job> AsyncWrite(Streams::AsyncOutputStream& stream,
                                                 Async::ActionHandler& handler) = 0;
};

}  // namespace Http

#endif  // HTTP_HTTP_BODY_H
