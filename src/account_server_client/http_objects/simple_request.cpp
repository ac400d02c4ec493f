// The simple request: construction, the borrowing copy and body replacement.
#include "http_objects/simple_request.h"

#include <limits>
#include <utility>

#include "http_objects/block_chain_body.h"

namespace AccountServer {
namespace {

std::unique_ptr<Http::Body> OrEmptyChain(std::unique_ptr<Http::Body> body) {
  if (!body) body = std::make_unique<BlockChainBody>();
  return body;
}

// One block over source's contiguous bytes; releasing it frees nothing.
std::unique_ptr<Http::Body> BorrowBody(const Http::Body& source) {
  Http::Block block;
  const uint8_t* bytes = source.Data(std::numeric_limits<uint32_t>::max());
  // Aliasing an empty owner: shares nothing, frees nothing, allocates nothing.
  block.data = std::shared_ptr<const uint8_t>(std::shared_ptr<const uint8_t>(), bytes);
  block.size = block.capacity = source.Size();
  return std::make_unique<BlockBody>(block);
}

}  // namespace

SimpleRequest::SimpleRequest(const std::string& url, Http::Method method, const HeaderMap& headers,
                             std::unique_ptr<Http::Body> body)
    : SimpleRequest(url, method, HeaderMap(headers), std::move(body)) {}

SimpleRequest::SimpleRequest(const std::string& url, Http::Method method, HeaderMap&& headers,
                             std::unique_ptr<Http::Body> body)
    : id_(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))),
      method_(method),
      uri_(url),
      headers_(std::move(headers)),
      body_(OrEmptyChain(std::move(body))) {}

SimpleRequest::SimpleRequest(const Http::Request& source)
    : id_(source.GetId()),
      version_(source.GetVersion()),
      method_(source.GetMethod()),
      uri_(source.GetUri()),
      headers_(source.GetHeaders()),
      body_(BorrowBody(source.GetBody())) {}

void SimpleRequest::SetBody(std::unique_ptr<Http::Body>& body) {
  if (!body) body = std::make_unique<BlockChainBody>();
  if (body.get() == body_.get()) {
    body.release();  // already the request's own body
    return;
  }
  body_ = std::move(body);
}

}  // namespace AccountServer
