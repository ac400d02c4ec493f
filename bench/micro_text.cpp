// Micro-benchmarks of message texts: filling templates in both widths and the
// multi-line text of an error chain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "account_server/error.h"
#include "errors/format_template.h"
#include "errors/render_error.h"
#include "micro_chains.h"

namespace {

void BM_FormatTemplateWide(benchmark::State& state) {
  // Template and parameters are made once, outside the loop, which leaves the filling and the
  // release of the result as the timed work. The three parameters match {0} to {2}.
  const std::u16string tpl = u"The request {0} failed with status {1}: {2}";
  const std::vector<std::u16string> params = {
      u"GET http://127.0.0.1:8080/api/account_server/v2/tenants/t1", u"503",
      u"Service Unavailable"};
  for (auto _ : state) benchmark::DoNotOptimize(Common::FormatTemplate(tpl, params));
}
BENCHMARK(BM_FormatTemplateWide);

// The narrow counterpart, with two placeholders and shorter values, so its time is not directly
// comparable with the wide case.
void BM_FormatTemplateNarrowTokenForm(benchmark::State& state) {
  const std::string tpl = "grant_type=client_credentials&client_id={0}&client_secret={1}";
  const std::vector<std::string> params = {"bench-client", "bench-secret"};
  for (auto _ : state) benchmark::DoNotOptimize(Common::FormatTemplate(tpl, params));
}
BENCHMARK(BM_FormatTemplateNarrowTokenForm);

void BM_RenderErrorChainThreeRecords(benchmark::State& state) {
  // One chain serves all iterations, so making its records is not counted.
  const Common::Error chain = Bench::ThreeRecordChain();
  for (auto _ : state) benchmark::DoNotOptimize(Common::RenderErrorChain(chain));
}
BENCHMARK(BM_RenderErrorChainThreeRecords);

}  // namespace
