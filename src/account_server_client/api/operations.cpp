// The seven operations of the exported interface and the frame each runs in:
// the base URL and id checks, a session from the instance, the operation body, the
// exported error handle.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "account_server/client.h"
#include "api/base_url_check.h"
#include "api/exported_error.h"
#include "api/global_instance.h"
#include "api/id_check.h"
#include "http_objects/client_instance.h"
#include "rest/operation_bodies.h"
#include "sites.h"

namespace {

namespace Sites = AccountServer::Sites;
using AccountServer::NamedId;
using AccountServer::RequestSession;
using SessionHolder = std::unique_ptr<RequestSession>;
using Ids = std::initializer_list<NamedId>;

// No session outlives the call: the body may destroy it early, the holder destroys
// whatever is left. Exceptions pass through to the host after that clean-up. A
// refused base URL or id gets no session, so nothing can be sent.
template <typename Body>
AccountServer_Error* RunOperation(const Common::LineTag& tag, const std::string& baseUrl, Ids ids,
                                  const Http::Client::SessionSettings& settings, Body&& body) {
  Common::Error error;
  AccountServer::Instance* instance = AccountServer::GlobalInstance();
  if (instance == nullptr) {
    error = AccountServer::NotInitialized(tag);
  } else {
    error = AccountServer::CheckBaseUrl(tag, baseUrl);
    if (!error.IsFailure()) error = AccountServer::CheckIds(tag, ids);
    if (!error.IsFailure()) {
      SessionHolder session = instance->CreateSession(settings);
      error = body(session);
    }
  }
  return AccountServer::ToExportedError(error);
}

template <typename Body>
AccountServer_Error* RunOperation(const Common::LineTag& tag, const std::string& baseUrl, Ids ids,
                                  Body&& body) {
  return RunOperation(tag, baseUrl, ids, Http::Client::SessionSettings(), std::forward<Body>(body));
}

}  // namespace

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetTenantInfo(
    const AccountServer_InfoQuery* query, AccountServer_TenantInfo* result) {
  return RunOperation(Sites::kTenantEntry, query->baseUrl, {{"tenant id", query->id}},
                      [&](SessionHolder& session) {
                        return AccountServer::GetTenantInfo(session, *query, *result);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetAgentInfo(
    const AccountServer_InfoQuery* query, AccountServer_AgentInfo* result) {
  return RunOperation(Sites::kAgentEntry, query->baseUrl, {{"agent id", query->id}},
                      [&](SessionHolder& session) {
                        return AccountServer::GetAgentInfo(session, *query, *result);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetStorageInfo(
    const AccountServer_InfoQuery* query, AccountServer_StorageInfo* result) {
  return RunOperation(Sites::kStorageEntry, query->baseUrl, {{"storage id", query->id}},
                      [&](SessionHolder& session) {
                        return AccountServer::GetStorageInfo(session, *query, *result);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientSecret(
    const AccountServer_InfoQuery* query, std::string* clientSecret) {
  return RunOperation(Sites::kSecretEntry, query->baseUrl, {{"client id", query->id}},
                      [&](SessionHolder& session) {
                        return AccountServer::GetClientSecret(session, *query, *clientSecret);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_RegisterAuthClient(
    const AccountServer_RegisterAuthClientParams* params,
    AccountServer_AuthClientCredentials* credentials) {
  return RunOperation(Sites::kRegisterEntry, params->baseUrl,
                      {{"client id", params->clientId}, {"tenant id", params->tenantId}},
                      [&](SessionHolder& session) {
                        return AccountServer::RegisterAuthClient(*session, *params, *credentials);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_UnregisterAuthClient(
    const AccountServer_UnregisterAuthClientParams* params) {
  return RunOperation(Sites::kUnregisterEntry, params->baseUrl, {{"client id", params->clientId}},
                      [&](SessionHolder& session) {
                        return AccountServer::UnregisterAuthClient(*session, *params);
                      });
}

ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientToken(
    const AccountServer_ClientTokenParams* params, std::string* accessToken) {
  const Http::Client::SessionSettings settings = AccountServer::ClientTokenSessionSettings(*params);
  return RunOperation(Sites::kTokenEntry, params->baseUrl, {{"client id", params->clientId}},
                      settings, [&](SessionHolder& session) {
                        return AccountServer::GetClientToken(*session, *params, *accessToken);
                      });
}
