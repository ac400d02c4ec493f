// Making the handle pair of a transfer context.
#include "transfer_context.h"

namespace Http {
namespace Library {

std::unique_ptr<TransferContext> TransferContext::Create() {
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  MultiHandle multi(curl_multi_init(), &curl_multi_cleanup);
  if (!easy || !multi) return nullptr;
  return std::unique_ptr<TransferContext>(new TransferContext(std::move(easy), std::move(multi)));
}

}  // namespace Library
}  // namespace Http
