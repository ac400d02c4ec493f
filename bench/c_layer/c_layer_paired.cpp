// The C interface's own cost per call: tenant reads through the C++ interface and through
// the C interface, in alternating blocks on one thread against the same server, the
// thread's CPU time and the wall time read around every block. Both clients share the
// library's one client, so the only difference between the blocks is the C layer.
//   c_layer_paired --url http://127.0.0.1:PORT [--tenant ID] [--token T]
//                  [--blocks N] [--block-calls C]
// Prints per-call medians of both, and the median and interquartile range of the
// per-pair differences as a percentage of the C++ figure.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "account_server/c_client.h"
#include "account_server/client.h"

namespace {

struct Options {
  std::string url;
  std::string tenant = "tenant-1";
  std::string token = "demo-access-token";
  int blocks = 60;
  int blockCalls = 200;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--url") options.url = value;
    if (name == "--tenant") options.tenant = value;
    if (name == "--token") options.token = value;
    if (name == "--blocks") options.blocks = std::max(1, std::atoi(value.c_str()));
    if (name == "--block-calls") options.blockCalls = std::max(1, std::atoi(value.c_str()));
  }
  return options;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Block {
  double cpu = 0;   // seconds per call
  double wall = 0;  // seconds per call
  int failures = 0;
};

template <typename Call>
Block RunBlock(int calls, Call&& call) {
  Block block;
  const auto wallBefore = std::chrono::steady_clock::now();
  const double cpuBefore = ThreadCpuSeconds();
  for (int i = 0; i < calls; ++i) block.failures += call() ? 0 : 1;
  block.cpu = (ThreadCpuSeconds() - cpuBefore) / calls;
  block.wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count() / calls;
  return block;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void Report(const char* what, const std::vector<double>& cxx, const std::vector<double>& c) {
  std::vector<double> percent;
  for (size_t i = 0; i < cxx.size(); ++i) percent.push_back(100.0 * (c[i] - cxx[i]) / cxx[i]);
  std::printf("%s per call: C++ %.2f us, C %.2f us; C layer %+.2f %% (IQR %+.2f .. %+.2f %%)\n",
              what, Quantile(cxx, 0.5) * 1e6, Quantile(c, 0.5) * 1e6, Quantile(percent, 0.5),
              Quantile(percent, 0.25), Quantile(percent, 0.75));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.url.empty()) {
    std::fprintf(stderr, "usage: %s --url http://127.0.0.1:PORT [--tenant ID] [--token T]\n",
                 argv[0]);
    return 2;
  }
  asc_settings settings;
  asc_settings_init(&settings);
  asc_error* error = asc_initialize(&settings);
  if (error == nullptr) error = asc_run();
  if (error != nullptr) {
    std::fprintf(stderr, "%s", asc_error_text(error));
    asc_error_free(error);
    return 1;
  }

  const AccountServer_InfoQuery cxxQuery{options.url, options.tenant, options.token, {}};
  AccountServer_TenantInfo cxxTenant;
  auto viaCxx = [&] {
    AccountServer_Error* failure = AccountServer_Client_GetTenantInfo(&cxxQuery, &cxxTenant);
    AccountServer_DeleteError(failure);
    return failure == nullptr;
  };
  asc_info_query cQuery{};
  cQuery.base_url = options.url.c_str();
  cQuery.id = options.tenant.c_str();
  cQuery.access_token = options.token.c_str();
  auto viaC = [&] {
    asc_tenant_info tenant;
    asc_error* failure = asc_get_tenant_info(&cQuery, &tenant);
    asc_tenant_info_free(&tenant);
    asc_error_free(failure);
    return failure == nullptr;
  };

  RunBlock(options.blockCalls, viaCxx);  // warm-up: connection, caches
  RunBlock(options.blockCalls, viaC);
  std::vector<double> cxxCpu, cCpu, cxxWall, cWall;
  int failures = 0;
  for (int i = 0; i < options.blocks; ++i) {
    // Alternate which goes first, so that neither always follows the other.
    const bool cxxFirst = i % 2 == 0;
    const Block first =
        cxxFirst ? RunBlock(options.blockCalls, viaCxx) : RunBlock(options.blockCalls, viaC);
    const Block second =
        cxxFirst ? RunBlock(options.blockCalls, viaC) : RunBlock(options.blockCalls, viaCxx);
    const Block& cxx = cxxFirst ? first : second;
    const Block& c = cxxFirst ? second : first;
    cxxCpu.push_back(cxx.cpu);
    cCpu.push_back(c.cpu);
    cxxWall.push_back(cxx.wall);
    cWall.push_back(c.wall);
    failures += cxx.failures + c.failures;
  }
  std::printf("c_layer_paired: %d block pairs of %d tenant reads, %d failures\n", options.blocks,
              options.blockCalls, failures);
  Report("thread CPU", cxxCpu, cCpu);
  Report("wall", cxxWall, cWall);
  asc_error_free(asc_stop());
  asc_uninitialize();
  return failures == 0 ? 0 : 1;
}
