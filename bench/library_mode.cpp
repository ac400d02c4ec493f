// The library under load: each call goes through the exported interface of the
// account server client library, which is initialized and run once per process.
#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "load_mode.h"

namespace Bench {
namespace {

// Frees a handle; the first failure of the process is shown with its whole chain so
// that a broken set-up is seen at once rather than as a low throughput.
bool Succeeded(AccountServer_Error* error) {
  if (error == nullptr) return true;
  static std::atomic<bool> shown{false};
  if (!shown.exchange(true)) {
    const std::string text = AccountServer::FormatDecodedError(AccountServer::DecodeError(error));
    std::fprintf(stderr, "library call failed:\n%s\n", text.c_str());
  }
  AccountServer_DeleteError(error);
  return false;
}

class LibraryCaller : public LoadCaller {
 public:
  LibraryCaller(const LoadTarget& target, Operation operation) : operation_(operation) {
    query_.baseUrl = target.baseUrl;
    query_.id = target.tenantId;
    query_.accessToken = target.accessToken;
    token_.baseUrl = target.baseUrl;
    token_.clientId = target.clientId;
    token_.clientSecret = target.clientSecret;
    token_.scope = target.scope;
  }

  bool Call() override { return operation_ == Operation::kTenant ? GetTenant() : GetToken(); }

 private:
  bool GetTenant() {
    AccountServer_TenantInfo info;
    if (!Succeeded(AccountServer_Client_GetTenantInfo(&query_, &info))) return false;
    return info.name == kTenantName && info.parentId == kTenantParentId;
  }

  bool GetToken() {
    std::string accessToken;
    if (!Succeeded(AccountServer_Client_GetClientToken(&token_, &accessToken))) return false;
    return accessToken == kAccessToken;
  }

  Operation operation_;
  AccountServer_InfoQuery query_;
  AccountServer_ClientTokenParams token_;
};

class LibraryMode : public LoadMode {
 public:
  LibraryMode(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation) {
    Http::Client::Settings settings;
    settings.userAgent = target.userAgent;  // the anchor and wrk send the same
    settings.caFile = target.caFile;        // https: the same certificate the anchor trusts
    AccountServer_Client_Initialize(&settings);
    if (!Succeeded(AccountServer_Client_Run())) {
      AccountServer_Client_Uninitialize();
      throw std::runtime_error("AccountServer_Client_Run failed");
    }
  }
  ~LibraryMode() override {
    Succeeded(AccountServer_Client_Stop());
    AccountServer_Client_Uninitialize();
  }

  std::unique_ptr<LoadCaller> MakeCaller() override {
    return std::make_unique<LibraryCaller>(target_, operation_);
  }

 private:
  LoadTarget target_;
  Operation operation_;
};

}  // namespace

std::unique_ptr<LoadMode> MakeLibraryMode(const LoadTarget& target, Operation operation) {
  return std::make_unique<LibraryMode>(target, operation);
}

}  // namespace Bench
