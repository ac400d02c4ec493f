// Registration and unregistration of authentication clients: one POST or DELETE
// with a styled JSON body and the caller's complete Authorization value, sent once.
#include <json/json.h>

#include <memory>
#include <string>
#include <utility>

#include "account_server/error_codes.h"
#include "errors/record_layout.h"
#include "rest/api_conventions.h"
#include "rest/json_answer.h"
#include "rest/json_glue.h"
#include "rest/operation_bodies.h"
#include "rest/redactor.h"
#include "rest/request_execution.h"
#include "rest/url_encoding.h"
#include "sites.h"

namespace AccountServer {
namespace {

// Turns each call into one request on the caller's session: redaction is set up first, then the
// headers, URL and JSON body, then ExecuteRequest runs the exchange. Registration goes on to parse
// the answer and hand out three credentials, while unregistration returns the outcome of the
// exchange as it is.
const char kClientsPath[] = "/clients";

Json::Value RegistrationDocument(const AccountServer_RegisterAuthClientParams& params) {
  // Agent type and host name go into the nested "data" object, the same shape that ReadAgentData
  // reads from a client's answer.
  Json::Value data(Json::objectValue);
  data["agent_type"] = params.agentType;
  data["hostname"] = params.hostname;
  Json::Value root(Json::objectValue);
  root["client_id"] = params.clientId;
  root["type"] = params.type;
  root["tenant_id"] = params.tenantId;
  root["data"] = data;
  root["token_endpoint_auth_method"] = params.tokenEndpointAuthMethod;
  return root;
}

// Reads all three members before anything is written.
Common::Error CopyCredentials(const Json::Value& answer,
                              AccountServer_AuthClientCredentials& credentials) {
  std::string clientId;
  std::string clientSecret;
  std::string registrationAccessToken;
  // The first member that cannot be read as a string ends the reads, so an answer lacking only the
  // last one still leaves credentials as they were.
  if (!ReadMemberString(answer, "client_id", clientId) ||
      !ReadMemberString(answer, "client_secret", clientSecret) ||
      !ReadMemberString(answer, "registration_access_token", registrationAccessToken)) {
    return UnexpectedAnswer(Sites::kRegisterAnswer);
  }
  credentials.clientId = std::move(clientId);
  credentials.clientSecret = std::move(clientSecret);
  credentials.registrationAccessToken = std::move(registrationAccessToken);
  return Common::kSuccess;
}

}  // namespace

Common::Error RegisterAuthClient(RequestSession& session,
                                 const AccountServer_RegisterAuthClientParams& params,
                                 AccountServer_AuthClientCredentials& credentials) {
  // The answer carries the issued credentials, so no message quotes it.
  const Redactor redactor(CredentialsOf(params.authorization), BodyInMessage::kWithhold);
  // Error builders such as MakeHttpStatusError take no redactor and look it up through
  // RedactionScope::Current(), so the scope has to be open before the exchange starts.
  const RedactionScope scope(redactor);
  const HeaderMap headers{{"Authorization", params.authorization},
                          {"X-Apigw-Tenant-Id", params.tenantId}};
  const std::string url = params.baseUrl + kApiPrefix + kClientsPath;
  const std::string body = WriteStyledJson(RegistrationDocument(params));
  const std::unique_ptr<SimpleRequest> request =
      CreateStringRequest(url, Http::Method::Post, headers, body);
  std::unique_ptr<Http::Response> response;
  const Common::Error error = ExecuteRequest(Sites::kRegisterRequest, session, *request, response);
  // The response is dereferenced below, so a failed exchange must leave here.
  if (error.IsFailure()) return error;
  Json::Value answer;
  // ReadJsonAnswer is told separately to withhold the body; this choice has to match the
  // redactor's.
  const Common::Error notJson = ReadJsonAnswer(*response, BodyInMessage::kWithhold, answer);
  if (notJson.IsFailure()) return notJson;
  return CopyCredentials(answer, credentials);
}

Common::Error UnregisterAuthClient(RequestSession& session,
                                   const AccountServer_UnregisterAuthClientParams& params) {
  const Redactor redactor(CredentialsOf(params.authorization), BodyInMessage::kQuote);
  const RedactionScope scope(redactor);
  const HeaderMap headers{{"Authorization", params.authorization}};
  // The id is encoded by itself, after the separating slash is added: id 42 gives baseUrl followed
  // by /api/account_server/v2/clients/42.
  const std::string url =
      params.baseUrl + kApiPrefix + kClientsPath + "/" + EncodePathSegment(params.clientId);
  const std::string body = WriteStyledJson(Json::Value(Json::objectValue));
  const std::unique_ptr<SimpleRequest> request =
      CreateStringRequest(url, Http::Method::Delete, headers, body);
  // Filled by the exchange but not read afterwards: success depends on the returned error alone.
  std::unique_ptr<Http::Response> response;
  return ExecuteRequest(Sites::kUnregisterRequest, session, *request, response);
}

}  // namespace AccountServer
