// The anchor: what a host would write by hand instead of using the library. Each
// thread keeps one libcurl easy handle (and so its keep-alive connection) and makes
// the same request as the library, with the same headers and body, then reads the
// same members with jsoncpp.
#include <curl/curl.h>
#include <json/json.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "load_mode.h"

namespace Bench {
namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Builds the list one node at a time and hands it over as the owner of all of them. A throw part
// way frees the nodes appended so far.
HeaderList MakeHeaders(std::initializer_list<std::string> lines) {
  HeaderList list(nullptr, curl_slist_free_all);
  for (const std::string& line : lines) {
    // On failure curl_slist_append returns null and leaves the old list as it was, so `list` still
    // owns it when the throw unwinds.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    // From the second line on, `grown` is the same head pointer that `list` already holds. A reset
    // without the release would free the very list it is about to keep.
    list.release();
    list.reset(grown);
  }
  return list;
}

std::string BearerValue(const std::string& token) {
  // Both prefixes are 7 characters with the space, so "bearer abc" passes unchanged while "abc"
  // becomes "Bearer abc". A token shorter than that simply compares unequal.
  if (token.compare(0, 7, "Bearer ") == 0 || token.compare(0, 7, "bearer ") == 0) return token;
  return "Bearer " + token;
}

class AnchorCaller : public LoadCaller {
 public:
  // Keeps a reference to the target, which must outlive the caller; AnchorMode passes its own
  // member. Options set here stay on the handle for all calls, and GetTenant and GetToken set only
  // what belongs to a request.
  AnchorCaller(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation), easy_(curl_easy_init(), curl_easy_cleanup) {
    if (!easy_) throw std::runtime_error("curl_easy_init failed");
    CURL* easy = easy_.get();
    // Callers run on several threads, and without this libcurl may use signals for its timeouts,
    // which act on the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, target_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    // The handle keeps this address, so the object must stay where it was built; MakeCaller puts
    // it on the heap.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body_);
    // No proxy from the environment, as libhttp: the exchanges stay on loopback.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (!target_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, target_.caFile.c_str());
  }

  bool Call() override { return operation_ == Operation::kTenant ? GetTenant() : GetToken(); }

 private:
  // Percent-encodes a value for a path segment or form field: "a/b" becomes "a%2Fb". libcurl
  // allocates the result, and the returned string is a copy made before CurlText frees it.
  std::string Escape(const std::string& value) {
    CurlText escaped(curl_easy_escape(easy_.get(), value.data(), static_cast<int>(value.size())),
                     curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
  }

  bool Perform() {
    // AppendBody only appends, and may run several times for one answer, so the previous answer
    // has to go first.
    body_.clear();
    if (curl_easy_perform(easy_.get()) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    // curl_easy_perform also reports success for an answer such as 404, so the status is checked
    // apart from the transfer.
    return status >= 200 && status <= 299;
  }

  bool ParseBody(Json::Value& root) {
    Json::Reader reader;
    // An answer such as [] is valid JSON, but looking up a member by name needs an object.
    return reader.parse(body_, root) && root.isObject();
  }

  bool GetTenant() {
    const std::string url =
        target_.baseUrl + "/api/account_server/v2/tenants/" + Escape(target_.tenantId);
    HeaderList headers = MakeHeaders(
        {"Authorization: " + BearerValue(target_.accessToken), "X-Requested-With: XMLHttpRequest"});
    curl_easy_setopt(easy_.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, headers.get());
    const bool sent = Perform();
    // libcurl keeps the pointer to the header list, not a copy. It is cleared before `headers`
    // frees the list on return, and before the result is looked at, so that the early return is
    // covered too.
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, nullptr);
    Json::Value root;
    if (!sent || !ParseBody(root)) return false;
    const std::string name = root["name"].asString();
    const std::string parentId = root["parent_id"].asString();
    return name == kTenantName && parentId == kTenantParentId;
  }

  bool GetToken() {
    const std::string url = target_.baseUrl + "/idp/token";
    std::string form = "grant_type=client_credentials&client_id=" + Escape(target_.clientId) +
                       "&client_secret=" + Escape(target_.clientSecret);
    if (!target_.scope.empty()) form += "&scope=" + Escape(target_.scope);
    HeaderList headers = MakeHeaders(
        {"X-Requested-With: XMLHttpRequest", "Content-Type: application/x-www-form-urlencoded"});
    curl_easy_setopt(easy_.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    // Also turns the request into a POST. The form is not copied, so `form` has to live until
    // Perform returns; the pointer is dropped below for the same reason as the headers.
    curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, headers.get());
    const bool sent = Perform();
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDS, nullptr);
    Json::Value root;
    // The type is checked first because asString would also turn a number into text.
    if (!sent || !ParseBody(root) || !root["access_token"].isString()) return false;
    return root["access_token"].asString() == kAccessToken;
  }

  const LoadTarget& target_;
  Operation operation_;
  EasyHandle easy_;
  std::string body_;
};

class AnchorMode : public LoadMode {
 public:
  AnchorMode(const LoadTarget& target, Operation operation)
      : target_(target), operation_(operation) {
    // Runs before MakeCaller can create a handle. If it fails, the constructor throws and the
    // destructor, with its matching cleanup, does not run.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("curl_global_init failed");
    }
  }
  ~AnchorMode() override { curl_global_cleanup(); }

  std::unique_ptr<LoadCaller> MakeCaller() override {
    return std::make_unique<AnchorCaller>(target_, operation_);
  }

 private:
  // A copy, so the references held by the callers do not depend on the argument's lifetime. The
  // mode must outlive its callers.
  LoadTarget target_;
  Operation operation_;
};

}  // namespace

std::unique_ptr<LoadMode> MakeAnchorMode(const LoadTarget& target, Operation operation) {
  return std::make_unique<AnchorMode>(target, operation);
}

}  // namespace Bench
