// A consumer's test under the local server fixture of docs/local-server.md: reads the URL
// the fixture's server wrote and, through the installed library, the tenant of the
// server's built-in seed.
//
//   my_host_test URL_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "account_server/client.h"

namespace {

// The built-in seed's token and tenant (tools/local_server/seed.json).
constexpr const char* kToken = "demo-access-token";
constexpr const char* kTenant = "tenant-1";
constexpr const char* kTenantName = "Demo Tenant";

bool ReadTenantName(const std::string& url, std::string* name) {
  AccountServer_InfoQuery query{url, kTenant, kToken, {}};
  AccountServer_TenantInfo tenant;
  AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &tenant);
  const bool read = error == nullptr;
  AccountServer_DeleteError(error);
  *name = tenant.name;
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s URL_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  std::string url;
  if (!std::getline(file, url) || url.empty()) {
    std::fprintf(stderr, "my_host_test: no URL in %s\n", argv[1]);
    return 1;
  }
  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_DeleteError(AccountServer_Client_Run());
  std::string name;
  const bool read = ReadTenantName(url, &name);
  AccountServer_DeleteError(AccountServer_Client_Stop());
  AccountServer_Client_Uninitialize();
  std::printf("my_host_test: %s at %s: %s\n", kTenant, url.c_str(), read ? name.c_str() : "failed");
  return read && name == kTenantName ? 0 : 1;
}
