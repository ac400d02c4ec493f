// The borrowed request's copy on first change and its body.
#include "http_objects/borrowed_request.h"

#include "http_objects/block_chain_body.h"

namespace AccountServer {

SimpleRequest& BorrowedRequest::Own() const {
  if (!copy_) copy_ = std::make_unique<SimpleRequest>(source_);
  return *copy_;
}

// A chain body's write leaves its blocks as they are and sends the bytes the copy's
// borrowed block would; any other body is written through the copy.
Http::Body& BorrowedRequest::GetBody() const {
  if (copy_) return copy_->GetBody();
  Http::Body& body = source_.GetBody();
  if (dynamic_cast<BlockChainBody*>(&body) != nullptr) return body;
  return Own().GetBody();
}

}  // namespace AccountServer
