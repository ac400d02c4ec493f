// The chain bodies, their text, and the write job that sends a body's blocks to
// an output stream of the HTTP library.
#include <cstring>
#include <limits>

#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "http/async_output_stream.h"
#include "http_objects/block_chain_body.h"
#include "sites.h"

namespace AccountServer {
namespace {

// The cancelled-write error: code 1, raised in Cancel.
constexpr uint32_t kCancelledWriteCode = 1;

std::shared_ptr<const uint8_t> NewBytes(uint32_t size, uint8_t** writable) {
  auto* bytes = new uint8_t[size];
  *writable = bytes;
  return std::shared_ptr<const uint8_t>(bytes, std::default_delete<const uint8_t[]>());
}

class WriteJob : public Http::Async::Job,
                 public std::enable_shared_from_this<WriteJob>,
                 public Http::Streams::AsyncWriteHandler {
 public:
  WriteJob(const Http::BlockList& blocks, Http::Streams::AsyncOutputStream& stream,
           Http::Async::ActionHandler& handler)
      : blocks_(blocks), stream_(stream), handler_(handler) {}

  void Start() {
    if (blocks_.empty()) {
      handler_.OnComplete(Common::kSuccess);
      return;
    }
    // The stream's reference keeps the job alive while it writes.
    stream_.WriteAsync(blocks_,
                       std::shared_ptr<Http::Streams::AsyncWriteHandler>(shared_from_this()));
  }

  // The handler learns of the end from the stream, through OnWriteComplete. Cancel
  // cannot report, and a stream that fails to abort still completes the write.
  void Cancel() override {
    static_cast<void>(stream_.Abort(
        Common::MakeError(AccountServer::Sites::kWriteCancelled, kCancelledWriteCode)));
  }

  void OnWriteComplete(const Common::Error& error) override { handler_.OnComplete(error); }

 private:
  const Http::BlockList blocks_;
  Http::Streams::AsyncOutputStream& stream_;
  Http::Async::ActionHandler& handler_;
};

}  // namespace

bool BlockChainBody::IsBuffered() const { return true; }

const uint8_t* BlockChainBody::Data(uint32_t n) const {
  if (blocks_.empty()) return nullptr;
  const uint32_t total = Size();
  const uint32_t want = n < total ? n : total;
  if (blocks_.front().size >= want) return blocks_.front().data.get();
  if (!joined_) {
    uint8_t* out = nullptr;
    joined_ = NewBytes(total, &out);
    for (const Http::Block& block : blocks_) {
      if (block.size != 0) std::memcpy(out, block.data.get(), block.size);
      out += block.size;
    }
  }
  return joined_.get();
}

uint32_t BlockChainBody::Size() const {
  uint32_t total = 0;
  for (const Http::Block& block : blocks_) total += block.size;
  return total;
}

std::shared_ptr<Http::Async::Job> BlockChainBody::AsyncWrite(
    Http::Streams::AsyncOutputStream& stream, Http::Async::ActionHandler& handler) {
  auto job = std::make_shared<WriteJob>(blocks_, stream, handler);
  job->Start();
  return job;
}

namespace {
Http::Block CopyOf(const std::string& text) {
  Http::Block block;
  uint8_t* bytes = nullptr;
  block.data = NewBytes(static_cast<uint32_t>(text.size()), &bytes);
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  block.size = block.capacity = static_cast<uint32_t>(text.size());
  return block;
}
}  // namespace

StringBody::StringBody(const std::string& text) : BlockBody(CopyOf(text)) {}

std::string BodyToText(const Http::Body& body) {
  if (!body.IsBuffered()) return std::string();
  const uint8_t* data = body.Data(std::numeric_limits<uint32_t>::max());
  const uint32_t size = body.Size();
  if (data == nullptr || size == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace AccountServer
