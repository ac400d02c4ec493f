// asc_initialize, asc_run, asc_stop, asc_uninitialize over the library's lifecycle.
#include <atomic>
#include <string>

#include "account_server/c_client.h"
#include "account_server/client.h"
#include "c_error.h"
#include "client_state.h"
#include "guarded.h"
#include "log_sink.h"
#include "own_errors.h"
#include "settings.h"

namespace AscC {
namespace {

// Written only by initialize and uninitialize, which run alone; read by every call.
std::atomic<bool> g_Initialized{false};
std::string g_Proxy;
bool g_CaFile = false;

}  // namespace

bool IsInitialized() noexcept { return g_Initialized.load(std::memory_order_acquire); }
const std::string& ClientProxy() noexcept { return g_Proxy; }
bool ClientHasCaFile() noexcept { return g_CaFile; }

}  // namespace AscC

ASC_C_API asc_error* asc_initialize(const asc_settings* settings) {
  using namespace AscC;
  return Guarded(Sites::kInitialize, [&]() -> asc_error* {
    if (settings == nullptr) return NullArgument(Sites::kInitialize, "settings");
    if (IsInitialized()) return AlreadyInitialized(Sites::kInitialize);
    Http::Client::Settings httpSettings;
    if (asc_error* error = ToHttpSettings(*settings, httpSettings)) return error;
    UseQuietDefaultLevel();
    g_Proxy = httpSettings.proxy;
    g_CaFile = !httpSettings.caFile.empty();
    AccountServer_Client_Initialize(&httpSettings);
    g_Initialized.store(true, std::memory_order_release);
    return nullptr;
  });
}

ASC_C_API asc_error* asc_run(void) {
  using namespace AscC;
  return Guarded(Sites::kRun, [&]() -> asc_error* {
    if (!IsInitialized()) return NotInitialized(Sites::kRun);
    return FromLifecycle(AccountServer_Client_Run(), "starting the client");
  });
}

ASC_C_API asc_error* asc_stop(void) {
  using namespace AscC;
  return Guarded(Sites::kStop, [&]() -> asc_error* {
    if (!IsInitialized()) return NotInitialized(Sites::kStop);
    return FromLifecycle(AccountServer_Client_Stop(), "stopping the client");
  });
}

ASC_C_API void asc_uninitialize(void) {
  using namespace AscC;
  // Makes a call before asc_initialize, or a second one in a row, do nothing.
  if (!IsInitialized()) return;
  AccountServer_Client_Uninitialize();
  // Only after this store does asc_initialize accept new settings.
  g_Initialized.store(false, std::memory_order_release);
}
