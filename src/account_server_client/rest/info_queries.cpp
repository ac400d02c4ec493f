// The four authenticated info queries: one GET with the caller's bearer token, sent
// through the retry loop, and a few members of the JSON answer copied out.
#include <json/json.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "account_server/error_codes.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "http_objects/simple_request.h"
#include "rest/api_conventions.h"
#include "rest/json_answer.h"
#include "rest/json_glue.h"
#include "rest/operation_bodies.h"
#include "rest/redactor.h"
#include "rest/request_execution.h"
#include "rest/send_with_retries.h"
#include "rest/url_encoding.h"
#include "sites.h"

namespace AccountServer {
namespace {

using SessionHolder = std::unique_ptr<RequestSession>;

const char kSupportedCapability[] = "zolt+murin2.0";

// Only these two spellings count as a prefix already present. Compared as views,
// which the compiler does in place, where string::compare is a library call.
bool HasBearerPrefix(const std::string& token) {
  const std::string_view start = std::string_view(token).substr(0, 7);
  return start == "Bearer " || start == "bearer ";
}

std::string BearerValue(const std::string& token) {
  return HasBearerPrefix(token) ? token : "Bearer " + token;
}

// The secret of the call: the token without the prefix that BearerValue keeps.
std::string_view TokenOf(const std::string& token) {
  return HasBearerPrefix(token) ? std::string_view(token).substr(7) : std::string_view(token);
}

// Client answers ("/clients/") carry the client's secret; no message may quote them.
BodyInMessage BodyInMessageFor(const char* path) {
  return std::strcmp(path, "/clients/") == 0 ? BodyInMessage::kWithhold : BodyInMessage::kQuote;
}

// Built in one block: this runs for every query.
std::string InfoUrl(const std::string& baseUrl, const char* path, const std::string& id) {
  const size_t pathSize = std::strlen(path);
  std::string url;
  url.reserve(baseUrl.size() + sizeof(kApiPrefix) - 1 + pathSize + id.size());
  url.append(baseUrl).append(kApiPrefix, sizeof(kApiPrefix) - 1).append(path, pathSize).append(id);
  return url;
}

// Emplaced: an initializer list would build each text twice.
HeaderMap InfoHeaders(const std::string& token) {
  HeaderMap headers;
  headers.emplace(kRequestedWithName, kRequestedWithValue);
  headers.emplace("Authorization", BearerValue(token));
  return headers;
}

Common::Error GetInfoJson(RequestSession& session, const char* path,
                          const AccountServer_InfoQuery& query, Json::Value& answer) {
  const Redactor redactor(TokenOf(query.accessToken), BodyInMessageFor(path));
  const RedactionScope scope(redactor);
  const std::string url = InfoUrl(query.baseUrl, path, EncodePathSegment(query.id));
  SimpleRequest request(url, Http::Method::Get, InfoHeaders(query.accessToken));
  std::unique_ptr<Http::Response> response;
  const Common::Error error =
      SendWithRetries(Sites::kInfoRequest, url, session, request, query.retry, response);
  if (error.IsFailure()) {
    if (response && response->GetStatusCode() == 404) {
      Common::Error notFound =
          Common::MakeError(Sites::kInfoNotFound, AccountServer::ErrorCodes::kNotFoundOrUnexpected);
      notFound.SetCause(error);
      return notFound;
    }
    return error;
  }
  return ReadJsonAnswer(*response, BodyInMessageFor(path), answer);
}

// The session is destroyed as soon as the exchange is over.
Common::Error GetInfo(SessionHolder& holder, const char* path, const AccountServer_InfoQuery& query,
                      Json::Value& answer) {
  const SessionHolder session = std::move(holder);
  return GetInfoJson(*session, path, query, answer);
}

// Element 0 is looked at only once the value is known to be an array.
Common::Error CheckStorageCapabilities(const Json::Value& storage) {
  const Json::Value& capabilities = storage["capabilities"];
  const bool supported = capabilities.isArray() && capabilities.size() == 1 &&
                         capabilities[0] == Json::Value(std::string(kSupportedCapability));
  if (supported) return Common::kSuccess;
  return Common::MakeError(Sites::kStorageCapabilityMissing,
                           AccountServer::ErrorCodes::kNotFoundOrUnexpected);
}

// A missing or null "data" reads as an object without members.
bool ReadAgentData(const Json::Value& agent, std::string& agentType, std::string& hostname) {
  const Json::Value& data = agent["data"];
  if (data.isNull()) {
    agentType.clear();
    hostname.clear();
    return true;
  }
  return ReadMemberText(data, "agent_type", agentType) &&
         ReadMemberText(data, "hostname", hostname);
}

}  // namespace

Common::Error GetTenantInfo(SessionHolder& session, const AccountServer_InfoQuery& query,
                            AccountServer_TenantInfo& result) {
  Json::Value answer;
  const Common::Error error = GetInfo(session, "/tenants/", query, answer);
  if (error.IsFailure()) return error;
  std::string name;
  std::string parentId;
  if (!ReadMemberText(answer, "name", name) || !ReadMemberText(answer, "parent_id", parentId)) {
    return UnexpectedAnswer(Sites::kTenantAnswer);
  }
  result.name = std::move(name);
  result.parentId = std::move(parentId);
  return Common::kSuccess;
}

Common::Error GetAgentInfo(SessionHolder& session, const AccountServer_InfoQuery& query,
                           AccountServer_AgentInfo& result) {
  Json::Value answer;
  const Common::Error error = GetInfo(session, "/clients/", query, answer);
  if (error.IsFailure()) return error;
  std::string type;
  if (!ReadMemberText(answer, "type", type)) return UnexpectedAnswer(Sites::kAgentAnswer);
  if (type != "agent")
    return Common::MakeError(Sites::kAgentNotAnAgent,
                             AccountServer::ErrorCodes::kNotFoundOrUnexpected);
  std::string tenantId;
  std::string agentType;
  std::string hostname;
  if (!ReadMemberText(answer, "tenant_id", tenantId) ||
      !ReadAgentData(answer, agentType, hostname)) {
    return UnexpectedAnswer(Sites::kAgentAnswer);
  }
  result.tenantId = std::move(tenantId);
  result.agentType = std::move(agentType);
  result.hostname = std::move(hostname);
  return Common::kSuccess;
}

Common::Error GetStorageInfo(SessionHolder& session, const AccountServer_InfoQuery& query,
                             AccountServer_StorageInfo& result) {
  Json::Value answer;
  const Common::Error error = GetInfo(session, "/infra/", query, answer);
  if (error.IsFailure()) return error;
  if (!answer.isObject()) return UnexpectedAnswer(Sites::kStorageAnswer);
  const Common::Error unsupported = CheckStorageCapabilities(answer);
  if (unsupported.IsFailure()) return unsupported;
  std::string url;
  std::string name;
  if (!ReadMemberText(answer, "url", url) || !ReadMemberText(answer, "name", name)) {
    return UnexpectedAnswer(Sites::kStorageAnswer);
  }
  result.url = std::move(url);
  result.name = std::move(name);
  return Common::kSuccess;
}

Common::Error GetClientSecret(SessionHolder& session, const AccountServer_InfoQuery& query,
                              std::string& clientSecret) {
  Json::Value answer;
  const Common::Error error = GetInfo(session, "/clients/", query, answer);
  if (error.IsFailure()) return error;
  std::string secret;
  if (!ReadMemberText(answer, "client_secret", secret))
    return UnexpectedAnswer(Sites::kSecretAnswer);
  clientSecret = std::move(secret);
  return Common::kSuccess;
}

}  // namespace AccountServer
