// The library's own cost per call: one whole AccountServer_Client_GetTenantInfo
// through the exported interface over inline_http.cpp, a libhttp stand-in that
// reads the request as libhttp does and answers inside Send, so no network, no
// thread hand-off and no bookkeeping of a test fake is measured.
#include <benchmark/benchmark.h>

#include <string>

#include "account_server/client.h"

namespace {

void BM_TenantQueryInline(benchmark::State& state) {
  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_DeleteError(AccountServer_Client_Run());
  AccountServer_InfoQuery query;
  query.baseUrl = "http://127.0.0.1:8080";
  query.id = "tenant-1";
  query.accessToken = "bench-access-token";
  int64_t failures = 0;
  for (auto _ : state) {
    AccountServer_TenantInfo info;
    AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &info);
    if (error != nullptr || info.name != "Tenant One") ++failures;
    AccountServer_DeleteError(error);
  }
  AccountServer_DeleteError(AccountServer_Client_Stop());
  AccountServer_Client_Uninitialize();
  if (failures != 0) state.SkipWithError("a tenant query over the inline libhttp failed");
}
BENCHMARK(BM_TenantQueryInline);

}  // namespace
