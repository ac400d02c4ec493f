// In-memory bodies made of shared byte blocks: the chain body (empty for requests
// without content), the one-block body, the body holding a copy of a text, and the
// text of a buffered body.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BLOCK_CHAIN_BODY_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BLOCK_CHAIN_BODY_H

#include <cstdint>
#include <memory>
#include <string>

#include "http/body.h"

namespace AccountServer {

class BlockChainBody : public Http::Body {
 public:
  BlockChainBody() = default;
  explicit BlockChainBody(const Http::BlockList& blocks) : blocks_(blocks) {}

  // Always true: the blocks are in memory.
  bool IsBuffered() const override;
  // The first block itself when it covers min(n, Size()) bytes; otherwise one copy of
  // all blocks joined, made at the first such call and kept for the body's life.
  const uint8_t* Data(uint32_t n) const override;
  uint32_t Size() const override;
  // Writes the blocks (shared, not copied) in one WriteAsync; an empty chain
  // completes handler before returning without touching stream.
  std::shared_ptr<Http::Async::Job> AsyncWrite(Http::Streams::AsyncOutputStream& stream,
                                               Http::Async::ActionHandler& handler) override;

  const Http::BlockList& GetBlocks() const { return blocks_; }

 private:
  Http::BlockList blocks_;
  mutable std::shared_ptr<const uint8_t> joined_;
};

// A chain of exactly one block.
class BlockBody : public BlockChainBody {
 public:
  explicit BlockBody(const Http::Block& block) : BlockChainBody(Http::BlockList{block}) {}
};

// One block holding a copy of text's bytes (an empty text gives one empty block).
class StringBody : public BlockBody {
 public:
  explicit StringBody(const std::string& text);
};

// The bytes of a buffered body as they are; empty for an unbuffered or empty body.
std::string BodyToText(const Http::Body& body);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BLOCK_CHAIN_BODY_H
