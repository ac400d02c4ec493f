// What the load driver asks for: the server's base URL and the fixed arguments of
// the tenant query and the token request, the same for every way of calling.
#ifndef BENCH_LOAD_TARGET_H
#define BENCH_LOAD_TARGET_H

#include <string>

namespace Bench {

enum class Operation { kTenant, kToken };

struct LoadTarget {
  std::string baseUrl;  // http://127.0.0.1:<port> or https://127.0.0.1:<port>
  std::string caFile;   // HTTPS: the server's self-signed certificate, trusted as the CA
  std::string tenantId = "tenant-1";
  std::string accessToken = "bench-access-token";  // sent as "Bearer bench-access-token"
  std::string clientId = "bench-client";
  std::string clientSecret = "bench-secret";
  std::string scope = "tenants.read";
  std::string userAgent = "asc-bench/1";
};

// "https" when the base URL is, else "http": labels the result lines.
inline const char* TransportOf(const LoadTarget& target) {
  return target.baseUrl.compare(0, 8, "https://") == 0 ? "https" : "http";
}

// The members the benchmark server answers with; a call that reads anything else failed.
constexpr const char* kTenantName = "Tenant One";
constexpr const char* kTenantParentId = "root";
constexpr const char* kAccessToken = "bench-token";

}  // namespace Bench

#endif  // BENCH_LOAD_TARGET_H
