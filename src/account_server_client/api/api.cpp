// The client lifecycle of the exported interface: the one instance, Initialize,
// Uninitialize, Run and Stop, and the retry pauses that follow the client's state.
#include <memory>
#include <mutex>

#include "account_server/client.h"
#include "account_server/error_codes.h"
#include "api/exported_error.h"
#include "api/global_instance.h"
#include "errors/make_error.h"
#include "http_objects/client_instance.h"
#include "rest/retry_pause.h"
#include "sites.h"

namespace AccountServer {
namespace {

// Its destructor at unload destroys an instance the host never uninitialized.
std::unique_ptr<Instance> g_Instance;

// Run and Stop each change libhttp's state and the retry pauses' together, so that
// a Run and a Stop racing cannot leave pauses stopped under a running client.
std::mutex g_RunStopMutex;

// poolSize is the library's own choice and always 64.
Http::Client::Settings CopySettings(const Http::Client::Settings& host) {
  Http::Client::Settings local = host;
  local.poolSize = 64;
  return local;
}

}  // namespace

Instance* GlobalInstance() { return g_Instance.get(); }

Common::Error NotInitialized(const Common::LineTag& tag) {
  return Common::MakeError(tag, ErrorCodes::kNotInitialized, "Not initialized.");
}

namespace {

Common::Error RunClient() {
  if (!g_Instance) return NotInitialized(Sites::kRunEntry);
  const std::lock_guard<std::mutex> lock(g_RunStopMutex);
  Common::Error error = g_Instance->Run();
  if (!error.IsFailure()) ClientRetryPause().Resume();
  return error;
}

// libhttp stops first: a pause that ends here is followed by an attempt that fails
// at once, as it would have after the whole pause.
Common::Error StopClient() {
  if (!g_Instance) return NotInitialized(Sites::kStopEntry);
  const std::lock_guard<std::mutex> lock(g_RunStopMutex);
  Common::Error error = g_Instance->Stop();
  ClientRetryPause().Stop();
  return error;
}

}  // namespace

}  // namespace AccountServer

using AccountServer::g_Instance;

ACCOUNT_SERVER_API void AccountServer_Client_Initialize(const Http::Client::Settings* settings) {
  if (settings == nullptr || g_Instance) return;
  const Http::Client::Settings local = AccountServer::CopySettings(*settings);
  g_Instance = AccountServer::CreateInitializedInstance(local);
}

// Uninitialize stops the client, so the pauses end as after a Stop.
ACCOUNT_SERVER_API void AccountServer_Client_Uninitialize() {
  g_Instance.reset();
  AccountServer::ClientRetryPause().Stop();
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Run() {
  return AccountServer::ToExportedError(AccountServer::RunClient());
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Stop() {
  return AccountServer::ToExportedError(AccountServer::StopClient());
}
