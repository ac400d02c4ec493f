// Registration and unregistration of auth clients, and the client-credentials token.
#include "account_server/c_client.h"
#include "account_server/client.h"
#include "c_error.h"
#include "operation_frame.h"
#include "operation_subject.h"
#include "result_texts.h"
#include "retry_bridge.h"
#include "text_arguments.h"

namespace AscC {
namespace {

// Moves the eight C texts into the library's parameter struct. No single read is checked here; the
// one answer comes from TakeFailure after the last of them. Null tells the caller that out may be
// used, and any other answer ends the operation before the library is called.
asc_error* ReadRegister(const asc_register_params& in,
                        AccountServer_RegisterAuthClientParams& out) {
  TextArguments texts(Sites::kRegister);
  texts.Read(in.base_url, "params.base_url", out.baseUrl);
  texts.Read(in.client_id, "params.client_id", out.clientId);
  texts.Read(in.tenant_id, "params.tenant_id", out.tenantId);
  texts.Read(in.type, "params.type", out.type);
  texts.Read(in.agent_type, "params.agent_type", out.agentType);
  texts.Read(in.hostname, "params.hostname", out.hostname);
  texts.Read(in.token_endpoint_auth_method, "params.token_endpoint_auth_method",
             out.tokenEndpointAuthMethod);
  texts.Read(in.authorization, "params.authorization", out.authorization);
  return texts.TakeFailure();
}

asc_error* ReadUnregister(const asc_unregister_params& in,
                          AccountServer_UnregisterAuthClientParams& out) {
  TextArguments texts(Sites::kUnregister);
  texts.Read(in.base_url, "params.base_url", out.baseUrl);
  texts.Read(in.client_id, "params.client_id", out.clientId);
  texts.Read(in.authorization, "params.authorization", out.authorization);
  return texts.TakeFailure();
}

asc_error* ReadToken(const asc_client_token_params& in, AccountServer_ClientTokenParams& out) {
  TextArguments texts(Sites::kClientToken);
  texts.Read(in.base_url, "params.base_url", out.baseUrl);
  texts.Read(in.client_id, "params.client_id", out.clientId);
  texts.Read(in.client_secret, "params.client_secret", out.clientSecret);
  texts.Read(in.scope, "params.scope", out.scope);
  texts.Read(in.user_agent, "params.user_agent", out.userAgent);
  return texts.TakeFailure();
}

}  // namespace
}  // namespace AscC

using namespace AscC;

ASC_C_API asc_error* asc_register_auth_client(const asc_register_params* params,
                                              asc_auth_client_credentials* result) {
  return RunOperation(Sites::kRegister, params, result, true, [&]() -> asc_error* {
    AccountServer_RegisterAuthClientParams cxxParams;
    if (asc_error* error = ReadRegister(*params, cxxParams)) return error;
    AccountServer_AuthClientCredentials credentials;
    if (asc_error* error =
            FromLibrary(AccountServer_Client_RegisterAuthClient(&cxxParams, &credentials),
                        OperationSubject("register", cxxParams.clientId, cxxParams.baseUrl))) {
      return error;
    }
    OwnedText clientId = CopyOut(credentials.clientId);
    OwnedText secret = CopyOut(credentials.clientSecret);
    OwnedText token = CopyOut(credentials.registrationAccessToken);
    Scrub(credentials.clientSecret);
    Scrub(credentials.registrationAccessToken);
    result->client_id = clientId.release();
    result->client_secret = secret.release();
    result->registration_access_token = token.release();
    return nullptr;
  });
}

ASC_C_API asc_error* asc_unregister_auth_client(const asc_unregister_params* params) {
  return RunOperation(
      Sites::kUnregister, params, static_cast<int*>(nullptr), false, [&]() -> asc_error* {
        AccountServer_UnregisterAuthClientParams cxxParams;
        if (asc_error* error = ReadUnregister(*params, cxxParams)) return error;
        return FromLibrary(AccountServer_Client_UnregisterAuthClient(&cxxParams),
                           OperationSubject("unregister", cxxParams.clientId, cxxParams.baseUrl));
      });
}

ASC_C_API asc_error* asc_get_client_token(const asc_client_token_params* params,
                                          asc_client_token* result) {
  return RunOperation(Sites::kClientToken, params, result, true, [&]() -> asc_error* {
    AccountServer_ClientTokenParams cxxParams;
    if (asc_error* error = ReadToken(*params, cxxParams)) return error;
    const Failure::Subject subject =
        OperationSubject("token", cxxParams.clientId, cxxParams.baseUrl);
    cxxParams.retry = ToRetry(params->retry, subject);
    std::string token;
    if (asc_error* error =
            FromLibrary(AccountServer_Client_GetClientToken(&cxxParams, &token), subject)) {
      return error;
    }
    result->access_token = CopyOut(token).release();
    Scrub(token);
    return nullptr;
  });
}
