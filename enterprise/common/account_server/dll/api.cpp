// The client lifecycle of the exported interface: the one instance, Initialize,
// Uninitialize, Run and Stop.
#include <memory>

#include "account_server/client.h"
#include "core/common/exported_error.h"
#include "enterprise/common/account_server/dll/global_instance.h"
#include "http/client_instance.h"

namespace AccountServer {
namespace {

// Keeps a single client instance behind plain exported functions. Initialize creates it from a
// copy of the host's settings, Run and Stop forward to it, and Uninitialize destroys it. Run and
// Stop return their outcome as an exported error handle, null on success.
constexpr Common::LineTag kRunTag = ApiLineTag("AccountServer_Client_Run", 89);
constexpr Common::LineTag kStopTag = ApiLineTag("AccountServer_Client_Stop", 96);

// Its destructor at unload destroys an instance the host never uninitialized.
std::unique_ptr<Http::Client::Instance> g_Instance;

// Member 7 (the pool size) is the library's own choice and always 64.
Http::Client::Settings CopySettings(const Http::Client::Settings& host) {
  // Fields are copied one by one, so a new setting needs its own line here; otherwise the host's
  // value is dropped and the default stays.
  Http::Client::Settings local;
  local.maxResponseBodyMiB = host.maxResponseBodyMiB;
  local.allowInsecureTls = host.allowInsecureTls;
  local.caFile = host.caFile;
  local.proxy = host.proxy;
  local.connectTimeoutSeconds = host.connectTimeoutSeconds;
  local.connectionAttempts = host.connectionAttempts;
  local.poolSize = 64;
  local.userAgent = host.userAgent;
  local.requestTimeoutSeconds = host.requestTimeoutSeconds;
  local.clientCertFile = host.clientCertFile;
  local.clientKeyFile = host.clientKeyFile;
  return local;
}

}  // namespace

// The pointer is borrowed: null before Initialize, and no longer valid after Uninitialize.
Http::Client::Instance* GlobalInstance() { return g_Instance.get(); }

Common::Error NotInitialized(const Common::LineTag& tag) {
  return Common::Error(tag, kNotInitializedCode, "Not initialized.");
}

}  // namespace AccountServer

using AccountServer::g_Instance;

ACCOUNT_SERVER_API void AccountServer_Client_Initialize(const Http::Client::Settings* settings) {
  // A repeated call keeps the existing instance and ignores the new settings; changing them takes
  // an Uninitialize first.
  if (settings == nullptr || g_Instance) return;
  const Http::Client::Settings local = AccountServer::CopySettings(*settings);
  g_Instance = Http::Client::CreateInitializedInstance(local);
}

// Without an instance this does nothing, so repeated calls are allowed.
ACCOUNT_SERVER_API void AccountServer_Client_Uninitialize() { g_Instance.reset(); }

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Run() {
  // Without an instance the host gets an error tagged with this function instead of a null
  // dereference.
  const Common::Error error =
      g_Instance ? g_Instance->Run() : AccountServer::NotInitialized(AccountServer::kRunTag);
  return Common::ToExportedError(error);
}

// The instance stays in place after a stop, so Initialize remains without effect until
// Uninitialize.
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Stop() {
  const Common::Error error =
      g_Instance ? g_Instance->Stop() : AccountServer::NotInitialized(AccountServer::kStopTag);
  return Common::ToExportedError(error);
}
