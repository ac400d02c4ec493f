// Initialize, Run, Stop and Uninitialize of the library's client, in that order.
#include "client_lifecycle.h"

namespace Cli {

ClientLifecycle::ClientLifecycle(const Http::Client::Settings& settings) {
  AccountServer_Client_Initialize(&settings);
}

ClientLifecycle::~ClientLifecycle() {
  if (running_) Stop();
  AccountServer_Client_Uninitialize();
}

ErrorHandle ClientLifecycle::Run() {
  ErrorHandle error(AccountServer_Client_Run());
  running_ = error == nullptr;
  return error;
}

ErrorHandle ClientLifecycle::Stop() {
  running_ = false;
  return ErrorHandle(AccountServer_Client_Stop());
}

}  // namespace Cli
