// The tenant answer as a response object, for benchmarks that stand in for libhttp:
// status 200, no headers, the answer's bytes as the body.
#ifndef BENCH_TENANT_RESPONSE_H
#define BENCH_TENANT_RESPONSE_H

#include <cstdint>
#include <string>

#include "http/http_library.h"
#include "http_objects/block_chain_body.h"
#include "http_objects/std_map_headers.h"

namespace Bench {

constexpr const char kTenantAnswer[] = R"({"name":"Tenant One","parent_id":"root"})";

class TenantResponse : public Http::Response {
 public:
  explicit TenantResponse(const std::string& body = kTenantAnswer) : body_(body) {}
  uint16_t GetStatusCode() const override { return 200; }
  Http::Version GetVersion() const override { return Http::Version::Http11; }
  std::string GetReason() const override { return "OK"; }
  const Http::Headers& GetHeaders() const override { return headers_; }
  Http::Body* GetBody() const override { return &body_; }

 private:
  AccountServer::StdMapHeaders headers_;
  mutable AccountServer::StringBody body_;
};

}  // namespace Bench

#endif  // BENCH_TENANT_RESPONSE_H
