// Micro-benchmarks of reading outside bytes: importing a 512-byte libhttp error
// handle and parsing the tenant answer as JSON.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "api/exported_error.h"
#include "errors/make_error.h"
#include "http/http_library.h"
#include "http_objects/http_error_import.h"
#include "micro_chains.h"
#include "rest/json_glue.h"
#include "tenant_response.h"

namespace {

// Serialized bytes of a two-record chain, the head's message grown until the whole
// is at least size bytes (each UTF-16 unit adds 2, so it ends at size or size + 1).
std::vector<uint8_t> SerializedErrorOfSize(uint32_t size) {
  std::u16string message;
  for (;;) {
    Common::Error chain = Common::MakeError(Bench::kMicroTag, 0x02950004, message);
    chain.SetCause(Common::MakeError(Bench::kMicroTag, 0x00040014));
    AccountServer_Error* handle = AccountServer::ToExportedError(chain);
    std::vector<uint8_t> bytes(handle->data, handle->data + handle->size);
    AccountServer_DeleteError(handle);
    if (bytes.size() >= size) return bytes;
    message.push_back(u'x');
  }
}

void BM_ImportHttpError512(benchmark::State& state) {
  const std::vector<uint8_t> bytes = SerializedErrorOfSize(512);
  constexpr int kBatch = 1024;
  std::vector<HTTP_Error*> handles;
  handles.reserve(kBatch);
  size_t next = 0;
  for (auto _ : state) {
    if (next == handles.size()) {
      // The fake hands out one handle per HTTP_Client_Run; make a batch untimed.
      state.PauseTiming();
      FakeHttp::Reset();
      handles.clear();
      for (int i = 0; i < kBatch; ++i) FakeHttp::PushRunError(bytes);
      for (int i = 0; i < kBatch; ++i) handles.push_back(HTTP_Client_Run());
      next = 0;
      state.ResumeTiming();
    }
    Common::Error imported = AccountServer::ImportHttpError(handles[next++]);
    benchmark::DoNotOptimize(imported);
  }
  for (; next < handles.size(); ++next) HTTP_DeleteError(handles[next]);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  FakeHttp::Reset();
}
BENCHMARK(BM_ImportHttpError512);

void BM_ParseJsonTenantAnswer(benchmark::State& state) {
  const Bench::TenantResponse response;
  for (auto _ : state) {
    Json::Value root;
    benchmark::DoNotOptimize(
        AccountServer::ReadJsonAnswer(response, AccountServer::BodyInMessage::kQuote, root));
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_ParseJsonTenantAnswer);

}  // namespace
