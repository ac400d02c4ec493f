/// \file
/// \brief The account server client library's exported interface: the client lifecycle,
/// the seven operations, their argument and result records, and the error handle.
///
/// Records hold std::string members, so a host must be built against the same C++
/// standard library and ABI as the library. The library reads argument records only
/// during the call and writes a result record only when the operation succeeds.
///
/// \par Ownership
/// Every function that can fail returns an AccountServer_Error handle: null for
/// success, otherwise a new handle that the caller owns and frees exactly once with
/// AccountServer_DeleteError. Its bytes (AccountServer_SerializeError) hold the whole
/// chain of causes; account_server/error_decoder.h reads them.
///
/// \par Threads
/// Operations may run concurrently on several host threads while the client exists;
/// each blocks its calling thread until its exchange is over. Initialize and
/// Uninitialize must not run concurrently with any other function of the library.
#ifndef ACCOUNT_SERVER_CLIENT_H
#define ACCOUNT_SERVER_CLIENT_H

#include <cstdint>
#include <string>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "account_server/retry.h"
#include "account_server/toolchain_check.h"

/// Marks the 13 exported functions: C linkage, default visibility.
#define ACCOUNT_SERVER_API extern "C" __attribute__((visibility("default")))

/// An exported error: the serialized error chain (format in docs/error-format.md).
struct AccountServer_Error {
  uint8_t* data;  ///< owned by the handle; never empty
  uint32_t size;  ///< bytes at data
};

/// Argument of the four read operations.
struct AccountServer_InfoQuery {
  std::string baseUrl;      ///< scheme and authority of the account server, e.g. https://as:443
  std::string id;           ///< tenant, agent (client), storage or client id
  std::string accessToken;  ///< bearer token, with or without the "Bearer " prefix
  Common::Retry retry;      ///< retries of the query (by default: unreachable or 502 only)
};

/// Result of AccountServer_Client_GetTenantInfo.
struct AccountServer_TenantInfo {
  std::string name;      ///< "name"
  std::string parentId;  ///< "parent_id"
};

/// Result of AccountServer_Client_GetAgentInfo.
struct AccountServer_AgentInfo {
  std::string tenantId;   ///< "tenant_id"
  std::string agentType;  ///< "data"."agent_type"
  std::string hostname;   ///< "data"."hostname"
};

/// Result of AccountServer_Client_GetStorageInfo.
struct AccountServer_StorageInfo {
  std::string name;  ///< "name"
  std::string url;   ///< "url"
};

/// Argument of AccountServer_Client_RegisterAuthClient. Sent once, never retried.
struct AccountServer_RegisterAuthClientParams {
  std::string baseUrl;                  ///< scheme and authority of the account server
  std::string clientId;                 ///< the client to register
  std::string tenantId;                 ///< also sent as the "X-Apigw-Tenant-Id" header
  std::string type;                     ///< the document's "type"
  std::string agentType;                ///< the document's "data"."agent_type"
  std::string hostname;                 ///< the document's "data"."hostname"
  std::string tokenEndpointAuthMethod;  ///< the document's "token_endpoint_auth_method"
  std::string authorization;  ///< the complete "Authorization" header value, sent unchanged
};

/// Result of AccountServer_Client_RegisterAuthClient.
struct AccountServer_AuthClientCredentials {
  std::string clientId;                 ///< "client_id" of the answer
  std::string clientSecret;             ///< "client_secret" of the answer
  std::string reserved;                 ///< never written by the library
  std::string registrationAccessToken;  ///< "registration_access_token" of the answer
};

/// Argument of AccountServer_Client_UnregisterAuthClient. Sent once, never retried.
struct AccountServer_UnregisterAuthClientParams {
  std::string baseUrl;        ///< scheme and authority of the account server
  std::string clientId;       ///< the registered client to delete
  std::string authorization;  ///< the complete "Authorization" header value
};

/// Argument of AccountServer_Client_GetClientToken (OAuth 2.0 client credentials).
struct AccountServer_ClientTokenParams {
  std::string baseUrl;       ///< scheme and authority of the identity provider
  std::string clientId;      ///< the client's id
  std::string clientSecret;  ///< the client's secret
  std::string scope;         ///< empty: no scope field
  std::string userAgent;     ///< empty: no User-Agent header
  Common::Retry retry;       ///< retry.enabled false: exactly one exchange
};

//// Creates the one client from \p settings (copied; member 7, poolSize, is always passed
/// as 64). A null pointer or a second call is ignored. Must not run concurrently with any
/// other function of the library.
ACCOUNT_SERVER_API void AccountServer_Client_Initialize(const Http::Client::Settings* settings);
/// Destroys the client; ends every retry pause in progress. Must not run concurrently with
/// any other function of the library.
ACCOUNT_SERVER_API void AccountServer_Client_Uninitialize();
/// Starts the HTTP library's processing; retry pauses last again after a Stop.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Run();
/// Stops the HTTP library's processing and ends every retry pause in progress: the
/// remaining attempts fail at once and their calls return.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Stop();

/// GET {baseUrl}/api/account_server/v2/tenants/{id} with a bearer token; retries by
/// query->retry. Pointers must be valid; \p result is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetTenantInfo(
    const AccountServer_InfoQuery* query, AccountServer_TenantInfo* result);
/// GET .../clients/{id}; the answer's "type" must be "agent". Retries by query->retry;
/// \p result is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetAgentInfo(
    const AccountServer_InfoQuery* query, AccountServer_AgentInfo* result);
/// GET .../infra/{id}; "capabilities" must be ["zolt+murin2.0"]. Retries by query->retry;
/// \p result is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetStorageInfo(
    const AccountServer_InfoQuery* query, AccountServer_StorageInfo* result);
/// GET .../clients/{id} and gives the client's secret. Retries by query->retry;
/// \p clientSecret is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientSecret(
    const AccountServer_InfoQuery* query, std::string* clientSecret);
/// POST .../clients with a JSON document, sent once and never retried;
/// \p credentials is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_RegisterAuthClient(
    const AccountServer_RegisterAuthClientParams* params,
    AccountServer_AuthClientCredentials* credentials);
/// DELETE .../clients/{clientId}, sent once and never retried.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_UnregisterAuthClient(
    const AccountServer_UnregisterAuthClientParams* params);
/// POST {baseUrl}/idp/token, OAuth 2.0 client-credentials form; retried only when
/// params->retry.enabled is set. \p accessToken is written only on success.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientToken(
    const AccountServer_ClientTokenParams* params, std::string* accessToken);

/// Copies min(size, capacity) bytes of the handle's serialized error to \p destination
/// and returns the full size (0 for a null handle). Call with capacity 0 (destination
/// may then be null) to learn the size. The handle stays owned by the caller.
ACCOUNT_SERVER_API uint32_t AccountServer_SerializeError(const AccountServer_Error* error,
                                                         void* destination, uint32_t capacity);
/// Frees a handle and its bytes, exactly once per handle; a null handle is ignored.
ACCOUNT_SERVER_API void AccountServer_DeleteError(AccountServer_Error* error);

#endif  // ACCOUNT_SERVER_CLIENT_H
