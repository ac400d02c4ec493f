// Micro-benchmarks of the HTTP object layer: parsing a URL into a URI, building the
// tenant query's request and its per-attempt copy, and the one-line request text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "http_objects/format_request.h"
#include "http_objects/simple_request.h"
#include "http_objects/simple_uri.h"

namespace {

const std::string kTenantUrl = "http://127.0.0.1:8080/api/account_server/v2/tenants/tenant-1";

// The map is built on the first call and shared afterwards, so the benchmarks do not pay for
// building it in each iteration.
const AccountServer::HeaderMap& TenantHeaders() {
  static const AccountServer::HeaderMap headers = {{"Authorization", "Bearer bench-access-token"},
                                                   {"X-Requested-With", "XMLHttpRequest"}};
  return headers;
}

// The URI is also destroyed inside the loop, so the time covers parsing and release together.
// DoNotOptimize keeps the compiler from dropping the unused object.
void BM_UrlParse(benchmark::State& state) {
  for (auto _ : state) {
    AccountServer::SimpleUri uri(kTenantUrl);
    benchmark::DoNotOptimize(uri);
  }
}
BENCHMARK(BM_UrlParse);

void BM_UrlParseWithQuery(benchmark::State& state) {
  // Built before the loop, so that only the parsing is timed.
  const std::string url =
      "https://accounts.example.test:8443/api/account_server/v2/"
      "clients/c1?expand=data&fields=tenant_id,hostname";
  for (auto _ : state) {
    AccountServer::SimpleUri uri(url);
    benchmark::DoNotOptimize(uri);
  }
}
BENCHMARK(BM_UrlParseWithQuery);

void BM_TenantRequestBuild(benchmark::State& state) {
  for (auto _ : state) {
    AccountServer::SimpleRequest request(kTenantUrl, Http::Method::Get, TenantHeaders());
    benchmark::DoNotOptimize(request);
  }
}
BENCHMARK(BM_TenantRequestBuild);

// Every attempt sends a copy of the request.
void BM_TenantRequestCopy(benchmark::State& state) {
  const AccountServer::SimpleRequest request(kTenantUrl, Http::Method::Get, TenantHeaders());
  for (auto _ : state) {
    // The cast makes the argument an interface reference, so the copy is built from an
    // Http::Request and not by the class's own copy constructor. The heap allocation and its
    // release are part of the measured time.
    auto copy =
        std::make_unique<AccountServer::SimpleRequest>(static_cast<const Http::Request&>(request));
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_TenantRequestCopy);

void BM_FormatRequest(benchmark::State& state) {
  const AccountServer::SimpleRequest request(kTenantUrl, Http::Method::Get, TenantHeaders());
  // The returned text is a temporary, so freeing it is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(AccountServer::FormatRequest(request));
}
BENCHMARK(BM_FormatRequest);

}  // namespace
