// Send: admit the request, check it, read its body, run the exchange, complete.
// Whatever happens in between, the handler is called once.
#include "curl_session.h"

#include <chrono>
#include <exception>
#include <string>

#include "effective_settings.h"
#include "error_codes.h"
#include "exchange.h"
#include "finished_job.h"
#include "http_client.h"
#include "send_once_guard.h"
#include "settings_check.h"
#include "sites.h"
#include "transport_error.h"

namespace Http {
namespace Library {
namespace {

Common::Error RunExchange(HttpClient& client, ActiveTransfer& transfer,
                          const EffectiveSettings& settings, ContextLease& lease,
                          const Request& request, std::unique_ptr<ReceivedResponse>& response) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(settings.requestTimeoutSeconds);
  RequestPlan plan;
  Common::Error error = MakeRequestPlan(request, plan);
  if (error.IsFailure()) return error;
  // Texts known to pass are not scanned again; bad ones are refused here.
  if (!settings.checked) error = CheckSettings(settings, plan.url);
  if (error.IsFailure()) return error;
  RequestBytes body;
  error = ReadRequestBody(request.GetBody(), transfer.stop, deadline, body);
  if (error.IsFailure()) return error;
  TransferContext* context = lease.CheckOut();
  if (context == nullptr) {
    return MakeError(Sites::kNoTransferContext, Code::kSetupFailed,
                     "libcurl could not make a transfer.");
  }
  // Before Stop can see the multi handle, which this may replace.
  if (!context->DropConnectionsThatMayBeClosing(Origin(plan), SentOnce(plan.code))) {
    lease.Discard();
    return MakeError(Sites::kConnectionsNotRenewed, Code::kSetupFailed,
                     "libcurl could not make a transfer.");
  }
  client.Attach(transfer, context->Multi());
  return PerformExchange(*context, transfer, settings, plan, body, deadline, response);
}

// The failure for the exception being handled.
Common::Error FaultFailure() {
  try {
    throw;
  } catch (const Common::Error& thrown) {
    Common::Error failure =
        MakeError(Sites::kFaultThrownError, Code::kSetupFailed, "The request failed.");
    return failure.SetCause(thrown);
  } catch (const std::exception& thrown) {
    return MakeError(Sites::kFaultStdException, Code::kSetupFailed,
                     (std::string("The request failed: ") + thrown.what()).c_str());
  } catch (...) {
    return MakeError(Sites::kFaultUnknownException, Code::kSetupFailed, "The request failed.");
  }
}

// Faults of the request's objects or of memory end the exchange as a failure, so
// that the completion guarantee holds. What the context's handles hold is not known
// after a fault, so the context is not used again.
Common::Error GuardedExchange(HttpClient& client, ActiveTransfer& transfer,
                              const EffectiveSettings& settings, ContextLease& lease,
                              const Request& request, std::unique_ptr<ReceivedResponse>& response) {
  try {
    return RunExchange(client, transfer, settings, lease, request, response);
  } catch (...) {
    lease.Discard();
    return FaultFailure();
  }
}

// Releases the admitted transfer once the handler has returned (or thrown), before
// its context goes back to the pool or is freed.
class AdmissionRelease {
 public:
  AdmissionRelease(HttpClient& client, ActiveTransfer& transfer)
      : client_(client), transfer_(transfer) {}
  AdmissionRelease(const AdmissionRelease&) = delete;
  AdmissionRelease& operator=(const AdmissionRelease&) = delete;
  ~AdmissionRelease() { client_.Release(transfer_); }

 private:
  HttpClient& client_;
  ActiveTransfer& transfer_;
};

}  // namespace

std::shared_ptr<Async::Job> CurlSession::Send(std::unique_ptr<Request>& request,
                                              std::unique_ptr<Response>& response,
                                              Async::ActionHandler& handler) {
  auto job = std::make_shared<FinishedJob>();
  std::shared_ptr<HttpClient> client = CurrentClient();
  if (!client) {
    handler.OnComplete(MakeError(Sites::kSendNotInitialized, Code::kNotInitialized,
                                 "The HTTP client is not initialized."));
    return job;
  }
  ActiveTransfer transfer;
  EffectiveSettings settings;
  if (!client->Admit(transfer, settings_, settings)) {
    handler.OnComplete(
        MakeError(Sites::kSendNotRunning, Code::kNotRunning, "The HTTP client is not running."));
    return job;
  }
  // The context stays out of the pool until the transfer is released: Stop may
  // still wake its multi handle until then.
  ContextLease lease(client->Pool(), static_cast<size_t>(settings.poolSize));
  AdmissionRelease release(*client, transfer);
  std::unique_ptr<ReceivedResponse> received;
  Common::Error outcome =
      request ? GuardedExchange(*client, transfer, settings, lease, *request, received)
              : MakeError(Sites::kSendNoRequest, Code::kSetupFailed, "No request was given.");
  if (!outcome.IsFailure()) response = std::move(received);
  handler.OnComplete(outcome);
  return job;
}

}  // namespace Library
}  // namespace Http
