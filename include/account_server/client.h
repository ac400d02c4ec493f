// The account server client library's exported interface: the client lifecycle,
// the seven operations, their argument and result records, and the error handle.
//
// Records hold std::string members, so a host must be built against the same C++
// standard library and ABI as the library. The library reads argument records only
// during the call and writes a result record only when the operation succeeds.
//
// Every function that can fail returns an AccountServer_Error handle: null for
// success, otherwise a new handle that the caller owns and frees exactly once with
// AccountServer_DeleteError. Its bytes (AccountServer_SerializeError) hold the whole
// chain of causes; account_server/error_decoder.h reads them.
//
// Operations may run concurrently on several host threads while the client exists;
// each blocks its calling thread until its exchange is over. Initialize and
// Uninitialize must not run concurrently with any other function of the library.
#ifndef ACCOUNT_SERVER_CLIENT_H
#define ACCOUNT_SERVER_CLIENT_H

#include <cstdint>
#include <string>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "account_server/retry.h"
#include "account_server/toolchain_check.h"

#define ACCOUNT_SERVER_API extern "C" __attribute__((visibility("default")))

// An exported error: the serialized error chain (format in docs/error-format.md).
struct AccountServer_Error {
  uint8_t* data;  // owned by the handle; never empty
  uint32_t size;  // bytes at data
};

// Argument of the four read operations.
struct AccountServer_InfoQuery {
  std::string baseUrl;      // scheme and authority of the account server, e.g. https://as:443
  std::string id;           // tenant, agent (client), storage or client id
  std::string accessToken;  // bearer token, with or without the "Bearer " prefix
  Common::Retry retry;
};

struct AccountServer_TenantInfo {
  std::string name;      // "name"
  std::string parentId;  // "parent_id"
};

struct AccountServer_AgentInfo {
  std::string tenantId;   // "tenant_id"
  std::string agentType;  // "data"."agent_type"
  std::string hostname;   // "data"."hostname"
};

struct AccountServer_StorageInfo {
  std::string name;  // "name"
  std::string url;   // "url"
};

// Argument of AccountServer_Client_RegisterAuthClient. Sent once, never retried.
struct AccountServer_RegisterAuthClientParams {
  std::string baseUrl;
  std::string clientId;
  std::string tenantId;  // also sent as the "X-Apigw-Tenant-Id" header
  std::string type;
  std::string agentType;
  std::string hostname;
  std::string tokenEndpointAuthMethod;
  std::string authorization;  // the complete "Authorization" header value, sent unchanged
};

// Result of AccountServer_Client_RegisterAuthClient.
struct AccountServer_AuthClientCredentials {
  std::string clientId;
  std::string clientSecret;
  std::string reserved;  // never written by the library
  std::string registrationAccessToken;
};

// Argument of AccountServer_Client_UnregisterAuthClient. Sent once, never retried.
struct AccountServer_UnregisterAuthClientParams {
  std::string baseUrl;
  std::string clientId;
  std::string authorization;  // the complete "Authorization" header value
};

// Argument of AccountServer_Client_GetClientToken (OAuth 2.0 client credentials).
struct AccountServer_ClientTokenParams {
  std::string baseUrl;  // scheme and authority of the identity provider
  std::string clientId;
  std::string clientSecret;
  std::string scope;      // empty: no scope field
  std::string userAgent;  // empty: no User-Agent header
  Common::Retry retry;    // retry.enabled false: exactly one exchange
};

// Lifecycle. Initialize creates the one client from settings (copied; member 7 is
// always passed as 64); a null pointer or a second call is ignored. Uninitialize
// destroys it. Run and Stop start and stop the HTTP library's processing.
ACCOUNT_SERVER_API void AccountServer_Client_Initialize(const Http::Client::Settings* settings);
ACCOUNT_SERVER_API void AccountServer_Client_Uninitialize();
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Run();
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Stop();

// The operations. Pointers must be valid; the result is written only on success.
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetTenantInfo(
    const AccountServer_InfoQuery* query, AccountServer_TenantInfo* result);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetAgentInfo(
    const AccountServer_InfoQuery* query, AccountServer_AgentInfo* result);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetStorageInfo(
    const AccountServer_InfoQuery* query, AccountServer_StorageInfo* result);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientSecret(
    const AccountServer_InfoQuery* query, std::string* clientSecret);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_RegisterAuthClient(
    const AccountServer_RegisterAuthClientParams* params,
    AccountServer_AuthClientCredentials* credentials);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_UnregisterAuthClient(
    const AccountServer_UnregisterAuthClientParams* params);
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientToken(
    const AccountServer_ClientTokenParams* params, std::string* accessToken);

// Copies min(size, capacity) bytes of the handle's serialized error to destination
// and returns the full size (0 for a null handle). Call with capacity 0 (destination
// may then be null) to learn the size. The handle stays owned by the caller.
ACCOUNT_SERVER_API uint32_t AccountServer_SerializeError(const AccountServer_Error* error,
                                                         void* destination, uint32_t capacity);
// Frees a handle and its bytes; a null handle is ignored.
ACCOUNT_SERVER_API void AccountServer_DeleteError(AccountServer_Error* error);

#endif  // ACCOUNT_SERVER_CLIENT_H
