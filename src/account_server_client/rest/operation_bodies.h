// The seven operation bodies of the account server REST client. Each takes the
// session, then its arguments, then its result; it returns success or the failure
// chain, and writes its result only on success.
#ifndef ACCOUNT_SERVER_CLIENT_REST_OPERATION_BODIES_H
#define ACCOUNT_SERVER_CLIENT_REST_OPERATION_BODIES_H

#include <memory>
#include <string>

#include "account_server/client.h"
#include "account_server/error.h"
#include "http_objects/client_instance.h"

namespace AccountServer {

// The info queries take the session over and destroy it as soon as their exchange
// is over, before they look at the answer.
Common::Error GetTenantInfo(std::unique_ptr<RequestSession>& session,
                            const AccountServer_InfoQuery& query, AccountServer_TenantInfo& result);
Common::Error GetAgentInfo(std::unique_ptr<RequestSession>& session,
                           const AccountServer_InfoQuery& query, AccountServer_AgentInfo& result);
Common::Error GetStorageInfo(std::unique_ptr<RequestSession>& session,
                             const AccountServer_InfoQuery& query,
                             AccountServer_StorageInfo& result);
Common::Error GetClientSecret(std::unique_ptr<RequestSession>& session,
                              const AccountServer_InfoQuery& query, std::string& clientSecret);

// Registration, unregistration and the token request use the session without
// taking it over.
Common::Error RegisterAuthClient(RequestSession& session,
                                 const AccountServer_RegisterAuthClientParams& params,
                                 AccountServer_AuthClientCredentials& credentials);
Common::Error UnregisterAuthClient(RequestSession& session,
                                   const AccountServer_UnregisterAuthClientParams& params);
Common::Error GetClientToken(RequestSession& session, const AccountServer_ClientTokenParams& params,
                             std::string& accessToken);
// The settings of the session the token request is sent through.
Http::Client::SessionSettings ClientTokenSessionSettings(
    const AccountServer_ClientTokenParams& params);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_OPERATION_BODIES_H
