// The curlpp peer: what a host would write with curlpp, the C++ wrapper of libcurl.
// Each thread keeps one curlpp::Easy (and so its keep-alive connection), sets the
// same URL, headers and body as the anchor for every call, and reads the same
// members with jsoncpp (curlpp has no JSON of its own).
#include <json/json.h>

#include <curlpp/Easy.hpp>
#include <curlpp/Exception.hpp>
#include <curlpp/Infos.hpp>
#include <curlpp/Options.hpp>
#include <curlpp/cURLpp.hpp>
#include <list>
#include <memory>
#include <string>

#include "load_mode.h"

namespace Bench {
namespace {

namespace options = curlpp::options;

class CurlppCaller : public LoadCaller {
 public:
  CurlppCaller(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation) {
    easy_.setOpt(options::NoSignal(true));
    easy_.setOpt(options::ConnectTimeout(10));
    easy_.setOpt(options::Timeout(60));
    easy_.setOpt(options::UserAgent(target_.userAgent));
    easy_.setOpt(options::WriteFunction([this](char* data, size_t size, size_t count) {
      body_.append(data, size * count);
      return size * count;
    }));
    // No proxy from the environment: the exchanges stay on loopback.
    easy_.setOpt(options::Proxy(""));
    if (!target_.caFile.empty()) easy_.setOpt(options::CaInfo(target_.caFile));
  }

  bool Call() override {
    try {
      return operation_ == Operation::kTenant ? GetTenant() : GetToken();
    } catch (const curlpp::LibcurlRuntimeError&) {
      return false;  // the transfer failed, as a curl_easy_perform error in the anchor
    }
  }

 private:
  bool Perform() {
    body_.clear();
    easy_.perform();
    const long status = curlpp::infos::ResponseCode::get(easy_);
    return status >= 200 && status <= 299;
  }

  bool ParseBody(Json::Value& root) {
    Json::Reader reader;
    return reader.parse(body_, root) && root.isObject();
  }

  bool GetTenant() {
    easy_.setOpt(options::Url(target_.baseUrl + "/api/account_server/v2/tenants/" +
                              curlpp::escape(target_.tenantId)));
    easy_.setOpt(options::HttpGet(true));
    easy_.setOpt(options::HttpHeader(std::list<std::string>{
        "Authorization: Bearer " + target_.accessToken, "X-Requested-With: XMLHttpRequest"}));
    Json::Value root;
    if (!Perform() || !ParseBody(root)) return false;
    const std::string name = root["name"].asString();
    const std::string parentId = root["parent_id"].asString();
    return name == kTenantName && parentId == kTenantParentId;
  }

  bool GetToken() {
    std::string form =
        "grant_type=client_credentials&client_id=" + curlpp::escape(target_.clientId) +
        "&client_secret=" + curlpp::escape(target_.clientSecret);
    if (!target_.scope.empty()) form += "&scope=" + curlpp::escape(target_.scope);
    easy_.setOpt(options::Url(target_.baseUrl + "/idp/token"));
    easy_.setOpt(options::HttpHeader(std::list<std::string>{
        "X-Requested-With: XMLHttpRequest", "Content-Type: application/x-www-form-urlencoded"}));
    easy_.setOpt(options::PostFieldSize(static_cast<long>(form.size())));
    easy_.setOpt(options::PostFields(form));
    Json::Value root;
    if (!Perform() || !ParseBody(root) || !root["access_token"].isString()) return false;
    return root["access_token"].asString() == kAccessToken;
  }

  const LoadTarget& target_;
  Operation operation_;
  curlpp::Easy easy_;
  std::string body_;
};

class CurlppMode : public LoadMode {
 public:
  CurlppMode(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation) {}

  std::unique_ptr<LoadCaller> MakeCaller() override {
    return std::make_unique<CurlppCaller>(target_, operation_);
  }

 private:
  curlpp::Cleanup cleanup_;  // curl_global_init now, curl_global_cleanup at the end
  LoadTarget target_;
  Operation operation_;
};

}  // namespace

std::unique_ptr<LoadMode> MakeCurlppMode(const LoadTarget& target, Operation operation) {
  return std::make_unique<CurlppMode>(target, operation);
}

}  // namespace Bench
