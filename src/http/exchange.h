// One request/response exchange on a transfer context from the client's pool, on
// the calling thread, with re-tries of failures that happened before anything was
// sent.
#ifndef HTTP_EXCHANGE_H
#define HTTP_EXCHANGE_H

#include <chrono>
#include <memory>

#include "effective_settings.h"
#include "http_client.h"
#include "received_response.h"
#include "request_body_stream.h"
#include "request_plan.h"
#include "transfer_context.h"

namespace Http {
namespace Library {

// Runs the exchange on context, whose multi handle is attached to transfer.
// Success with response set, or a failure of libhttp's kind (response untouched).
Common::Error PerformExchange(TransferContext& context, const ActiveTransfer& transfer,
                              const EffectiveSettings& settings, const RequestPlan& plan,
                              const RequestBytes& body,
                              std::chrono::steady_clock::time_point deadline,
                              std::unique_ptr<ReceivedResponse>& response);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_EXCHANGE_H
