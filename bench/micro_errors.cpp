// Micro-benchmarks of the error value: making records of each kind, copying and
// chaining values, releasing chains, and turning a chain into an exported handle.
#include <benchmark/benchmark.h>

#include <string>

#include "account_server/client.h"
#include "account_server/error.h"
#include "api/exported_error.h"
#include "errors/make_error.h"
#include "micro_chains.h"

namespace {

using Bench::kMicroTag;
using Bench::MicroStatusMessage;
using Bench::ThreeRecordChain;

void BM_ErrorMakePlain(benchmark::State& state) {
  for (auto _ : state) {
    Common::Error error = Common::MakeError(kMicroTag, 0x00040011);
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_ErrorMakePlain);

void BM_ErrorMakeNarrowMessage(benchmark::State& state) {
  for (auto _ : state) {
    Common::Error error = Common::MakeError(kMicroTag, 0x02950004, "server unreachable");
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_ErrorMakeNarrowMessage);

void BM_ErrorMakeHttpResponse(benchmark::State& state) {
  for (auto _ : state) {
    Common::Error error =
        Common::MakeError(kMicroTag, 0x0295002E, MicroStatusMessage(),
                          "http://127.0.0.1:8080/api/account_server/v2/tenants/t1", 503);
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_ErrorMakeHttpResponse);

void BM_ErrorCopy(benchmark::State& state) {
  const Common::Error chain = ThreeRecordChain();
  for (auto _ : state) {
    Common::Error copy(chain);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ErrorCopy);

// SetCause on a head held elsewhere clones it, the common case in the retry loop.
void BM_ErrorChainSharedHead(benchmark::State& state) {
  const Common::Error head = Common::MakeError(kMicroTag, 0x02950004, "server unreachable");
  const Common::Error cause = Common::MakeError(kMicroTag, 0x00040014);
  for (auto _ : state) {
    Common::Error chained(head);
    chained.SetCause(cause);
    benchmark::DoNotOptimize(chained);
  }
}
BENCHMARK(BM_ErrorChainSharedHead);

// Making a three-record chain and releasing it again.
void BM_ErrorMakeAndReleaseChain(benchmark::State& state) {
  for (auto _ : state) {
    Common::Error chain = ThreeRecordChain();
    benchmark::DoNotOptimize(chain);
  }
}
BENCHMARK(BM_ErrorMakeAndReleaseChain);

void BM_ToExportedErrorThreeRecords(benchmark::State& state) {
  const Common::Error chain = ThreeRecordChain();
  for (auto _ : state) {
    AccountServer_Error* handle = AccountServer::ToExportedError(chain);
    benchmark::DoNotOptimize(handle);
    AccountServer_DeleteError(handle);
  }
}
BENCHMARK(BM_ToExportedErrorThreeRecords);

}  // namespace
