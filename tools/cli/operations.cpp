// Building the argument records of each sub-command and calling its operation.
#include "operations.h"

#include <map>
#include <string>

#include "request_options.h"
#include "secret_source.h"

namespace Cli {
namespace {

// Turns a parsed command line into a callable that performs one library operation. Work happens in
// two phases: the Prepare functions read and check options, environment and secrets at once,
// throwing UsageError on bad input, and return a lambda holding the finished argument record. The
// caller runs that lambda later, between starting and stopping the client. It calls the library,
// fills the OperationResult only on success, and returns the error handle, which is empty when the
// call succeeded.
std::string RequireClientId(const Invocation& invocation) {
  std::string clientId = OptionOrEnvironment(invocation, "--client-id", "ASC_CLIENT_ID");
  if (clientId.empty()) {
    throw UsageError(std::string("'") + invocation.command->name +
                     "' needs --client-id ID or ASC_CLIENT_ID");
  }
  return clientId;
}

// The object's --id; client-secret names its client by --client-id or ASC_CLIENT_ID too.
std::string ReadObjectId(const Invocation& invocation) {
  // An explicit --id wins for client-secret too, and an empty one is refused rather than replaced
  // by the client id. Only client-secret without --id falls through to RequireClientId.
  if (invocation.Has("--id") || std::string(invocation.command->name) != "client-secret") {
    std::string id = invocation.Get("--id");
    if (id.empty()) throw UsageError("--id needs a value that is not empty");
    return id;
  }
  return RequireClientId(invocation);
}

// Shared by the four sub-commands that look something up by id: tenant, agent, storage and
// client-secret. They differ only in the library call and in the fields they report.
AccountServer_InfoQuery ReadInfoQuery(const Invocation& invocation) {
  AccountServer_InfoQuery query;
  query.baseUrl = ReadBaseUrl(invocation);
  query.id = ReadObjectId(invocation);
  query.accessToken = ReadSecret(invocation, "--access-token-file", "ASC_ACCESS_TOKEN");
  query.retry = ReadRetry(invocation);
  return query;
}

PreparedOperation PrepareTenant(const Invocation& invocation) {
  // The query is read here, while preparing, and stored in the lambda itself, so the pointer
  // passed to the library stays valid for the call and the invocation is no longer needed.
  return [query = ReadInfoQuery(invocation)](OperationResult& result) {
    AccountServer_TenantInfo info;
    ErrorHandle error(AccountServer_Client_GetTenantInfo(&query, &info));
    if (!error) result.fields = {{"name", info.name}, {"parent_id", info.parentId}};
    return error;
  };
}

PreparedOperation PrepareAgent(const Invocation& invocation) {
  return [query = ReadInfoQuery(invocation)](OperationResult& result) {
    AccountServer_AgentInfo info;
    ErrorHandle error(AccountServer_Client_GetAgentInfo(&query, &info));
    // The output record is read only when no error came back; otherwise the result stays as the
    // caller passed it.
    if (!error) {
      result.fields = {{"tenant_id", info.tenantId},
                       {"agent_type", info.agentType},
                       {"hostname", info.hostname}};
    }
    return error;
  };
}

PreparedOperation PrepareStorage(const Invocation& invocation) {
  return [query = ReadInfoQuery(invocation)](OperationResult& result) {
    AccountServer_StorageInfo info;
    ErrorHandle error(AccountServer_Client_GetStorageInfo(&query, &info));
    if (!error) result.fields = {{"name", info.name}, {"url", info.url}};
    return error;
  };
}

PreparedOperation PrepareClientSecret(const Invocation& invocation) {
  return [query = ReadInfoQuery(invocation)](OperationResult& result) {
    std::string secret;
    ErrorHandle error(AccountServer_Client_GetClientSecret(&query, &secret));
    if (!error) {
      result.fields = {{"client_secret", secret}};
      // Set only here and for token, the two operations whose result is a single secret value.
      result.bareValue = true;
    }
    return error;
  };
}

PreparedOperation PrepareRegister(const Invocation& invocation) {
  AccountServer_RegisterAuthClientParams params;
  params.baseUrl = ReadBaseUrl(invocation);
  params.clientId = RequireClientId(invocation);
  params.tenantId = invocation.Get("--tenant-id");
  // Type and authentication method have defaults. client_secret_post is the OAuth method in which
  // the client sends its secret in the request body.
  params.type = invocation.Get("--type", "agent");
  params.agentType = invocation.Get("--agent-type");
  params.hostname = invocation.Get("--hostname");
  params.tokenEndpointAuthMethod = invocation.Get("--auth-method", "client_secret_post");
  params.authorization = ReadSecret(invocation, "--authorization-file", "ASC_AUTHORIZATION");
  // Captured by copy, so the lambda keeps its own record, the authorization value included, after
  // this function has returned. No retry settings are read here or for unregister, unlike the
  // lookups and token.
  return [params](OperationResult& result) {
    AccountServer_AuthClientCredentials credentials;
    ErrorHandle error(AccountServer_Client_RegisterAuthClient(&params, &credentials));
    if (!error) {
      result.fields = {{"client_id", credentials.clientId},
                       {"client_secret", credentials.clientSecret},
                       {"registration_access_token", credentials.registrationAccessToken}};
    }
    return error;
  };
}

PreparedOperation PrepareUnregister(const Invocation& invocation) {
  AccountServer_UnregisterAuthClientParams params;
  params.baseUrl = ReadBaseUrl(invocation);
  params.clientId = RequireClientId(invocation);
  params.authorization = ReadSecret(invocation, "--authorization-file", "ASC_AUTHORIZATION");
  return [params](OperationResult& result) {
    ErrorHandle error(AccountServer_Client_UnregisterAuthClient(&params));
    if (!error) {
      // The library call has no output record, so the result is built from the client id that was
      // sent.
      result.fields = {{"client_id", params.clientId}, {"unregistered", "true", true}};
      result.summary = "unregistered client " + params.clientId;
    }
    return error;
  };
}

PreparedOperation PrepareToken(const Invocation& invocation) {
  AccountServer_ClientTokenParams params;
  params.baseUrl = ReadBaseUrl(invocation);
  params.clientId = RequireClientId(invocation);
  params.clientSecret = ReadSecret(invocation, "--client-secret-file", "ASC_CLIENT_SECRET");
  params.scope = invocation.Get("--scope");
  params.userAgent = ReadUserAgent(invocation);
  params.retry = ReadRetry(invocation);
  return [params](OperationResult& result) {
    std::string token;
    ErrorHandle error(AccountServer_Client_GetClientToken(&params, &token));
    if (!error) {
      result.fields = {{"access_token", token}};
      result.bareValue = true;
    }
    return error;
  };
}

}  // namespace

PreparedOperation PrepareOperation(const Invocation& invocation) {
  using Preparer = PreparedOperation (*)(const Invocation&);
  // Built once, on the first call. The keys must match the names in the sub-command table, so a
  // new sub-command needs an entry here as well.
  static const std::map<std::string, Preparer> preparers = {
      {"tenant", PrepareTenant},     {"agent", PrepareAgent},
      {"storage", PrepareStorage},   {"client-secret", PrepareClientSecret},
      {"register", PrepareRegister}, {"unregister", PrepareUnregister},
      {"token", PrepareToken},
  };
  // Needs a non-null command, which main checks beforehand. The chosen function runs at once, so
  // usage errors surface here and not when the operation is called. A name without an entry makes
  // at() throw std::out_of_range, which main reports as a general failure, not a usage error.
  return preparers.at(invocation.command->name)(invocation);
}

}  // namespace Cli
