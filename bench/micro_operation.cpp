// The library's own cost per call: one whole AccountServer_Client_GetTenantInfo
// through the exported interface over the fake libhttp, which answers inline
// inside Send, so no network and no thread hand-off is measured. The fake records
// each request it sees (reading it through the request's interfaces, as libhttp
// does), which is counted here too.
#include <benchmark/benchmark.h>

#include <string>

#include "account_server/client.h"
#include "fake_http/fake_http.h"

namespace {

constexpr int kBatch = 1024;

void QueueTenantAnswers() {
  FakeHttp::Reset();
  for (int i = 0; i < kBatch; ++i) {
    FakeHttp::PushReply(
        FakeHttp::Reply::Response(200, R"({"name":"Tenant One","parent_id":"root"})"));
  }
}

void BM_TenantQueryInline(benchmark::State& state) {
  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_DeleteError(AccountServer_Client_Run());
  AccountServer_InfoQuery query;
  query.baseUrl = "http://127.0.0.1:8080";
  query.id = "tenant-1";
  query.accessToken = "bench-access-token";
  int queued = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    if (queued == 0) {
      state.PauseTiming();
      QueueTenantAnswers();
      queued = kBatch;
      state.ResumeTiming();
    }
    --queued;
    AccountServer_TenantInfo info;
    AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &info);
    if (error != nullptr || info.name != "Tenant One") ++failures;
    AccountServer_DeleteError(error);
  }
  AccountServer_DeleteError(AccountServer_Client_Stop());
  AccountServer_Client_Uninitialize();
  FakeHttp::Reset();
  if (failures != 0) state.SkipWithError("a tenant query over the fake libhttp failed");
}
BENCHMARK(BM_TenantQueryInline);

}  // namespace
