// The cpprestsdk peer: what a host would write with cpprestsdk's http_client. Each
// thread keeps one client (and so its connection pool) on the base URL, sends the
// same request, headers and body as the anchor, waits for the answer, and reads the
// same members with cpprestsdk's own JSON values, as a host of that library would.
#include <cpprest/http_client.h>
#include <cpprest/json.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "load_mode.h"

namespace Bench {
namespace {

using web::http::http_request;
using web::http::http_response;
using web::http::client::http_client;
using web::http::client::http_client_config;

http_client_config MakeConfig(const LoadTarget& target) {
  http_client_config config;
  // No proxy from the environment: the exchanges stay on loopback.
  config.set_proxy(web::web_proxy(web::web_proxy::disabled));
  config.set_timeout(std::chrono::seconds(60));
  if (!target.caFile.empty()) {
    const std::string caFile = target.caFile;
    config.set_ssl_context_callback(
        [caFile](boost::asio::ssl::context& context) { context.load_verify_file(caFile); });
  }
  return config;
}

std::string MemberText(const web::json::value& root, const char* name) {
  if (!root.has_field(name) || !root.at(name).is_string()) return std::string();
  return root.at(name).as_string();
}

class CpprestCaller : public LoadCaller {
 public:
  CpprestCaller(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation), client_(target.baseUrl, MakeConfig(target)) {}

  bool Call() override {
    try {
      return operation_ == Operation::kTenant ? GetTenant() : GetToken();
    } catch (const std::exception&) {
      return false;  // a transport failure or an answer that is not JSON
    }
  }

 private:
  // The answer's JSON object, or null when the status is not 2xx or the body no object.
  web::json::value Exchange(http_request& request) {
    request.headers().add("User-Agent", target_.userAgent);
    request.headers().add("X-Requested-With", "XMLHttpRequest");
    http_response response = client_.request(request).get();
    if (response.status_code() < 200 || response.status_code() > 299) {
      return web::json::value::null();
    }
    web::json::value root = response.extract_json().get();
    return root.is_object() ? root : web::json::value::null();
  }

  bool GetTenant() {
    http_request request(web::http::methods::GET);
    request.set_request_uri("/api/account_server/v2/tenants/" +
                            web::uri::encode_data_string(target_.tenantId));
    request.headers().add("Authorization", "Bearer " + target_.accessToken);
    const web::json::value root = Exchange(request);
    return MemberText(root, "name") == kTenantName &&
           MemberText(root, "parent_id") == kTenantParentId;
  }

  bool GetToken() {
    std::string form = "grant_type=client_credentials&client_id=" +
                       web::uri::encode_data_string(target_.clientId) +
                       "&client_secret=" + web::uri::encode_data_string(target_.clientSecret);
    if (!target_.scope.empty()) form += "&scope=" + web::uri::encode_data_string(target_.scope);
    http_request request(web::http::methods::POST);
    request.set_request_uri("/idp/token");
    request.set_body(form, "application/x-www-form-urlencoded");
    const web::json::value root = Exchange(request);
    return MemberText(root, "access_token") == kAccessToken;
  }

  const LoadTarget& target_;
  Operation operation_;
  http_client client_;
};

class CpprestMode : public LoadMode {
 public:
  CpprestMode(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation) {}

  std::unique_ptr<LoadCaller> MakeCaller() override {
    return std::make_unique<CpprestCaller>(target_, operation_);
  }

 private:
  LoadTarget target_;
  Operation operation_;
};

}  // namespace

std::unique_ptr<LoadMode> MakeCpprestMode(const LoadTarget& target, Operation operation) {
  return std::make_unique<CpprestMode>(target, operation);
}

}  // namespace Bench
