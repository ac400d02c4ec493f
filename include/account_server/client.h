/// \file
/// \brief The account server client library's exported interface: the client lifecycle,
/// the seven operations, their argument and result records, and the error handle.
///
/// libaccount_server_client.so.1 exports exactly the 13 functions of this header, with C
/// linkage, under the symbol version ACCOUNT_SERVER_CLIENT_1. Records hold std::string
/// members, so a host must be built against the same C++ standard library and ABI as the
/// library (account_server/toolchain_check.h stops any other build). A host that cannot
/// do that uses the C interface, account_server/c_client.h.
///
/// \par Order of calls
/// AccountServer_Client_Initialize() creates the one client of the process and
/// AccountServer_Client_Run() opens it for requests; then the operations may run, on any
/// number of threads. AccountServer_Client_Stop() closes it again (Run reopens it), and
/// AccountServer_Client_Uninitialize() destroys it. An operation without a client fails with
/// AccountServer::ErrorCodes::kNotInitialized; one on a client that is not running fails
/// with AccountServer::ErrorCodes::kServerUnavailable (caused by libhttp's 0x03100003);
/// nothing is sent for either.
///
/// \par Ownership
/// The library reads argument records only during the call and keeps nothing of them; it
/// writes a result record only when the operation succeeds, and never keeps a pointer to
/// it. Every function that can fail returns an AccountServer_Error handle: null for
/// success, otherwise a new handle that the caller owns and frees exactly once with
/// AccountServer_DeleteError(). Its bytes (AccountServer_SerializeError()) hold the whole
/// chain of causes; account_server/error_decoder.h reads them. Failures are reported as
/// handles; an exception (std::bad_alloc when memory runs out, or one thrown by a host's
/// retry filter) passes through to the caller.
///
/// \par Threads
/// Operations may run concurrently on several host threads while the client exists;
/// each blocks its calling thread until its exchange (and its retries) is over, and
/// every exchange ends (time-outs). Run and Stop may be called from any thread, also
/// while operations run. Initialize and Uninitialize must not run concurrently with
/// any other function of the library.
///
/// \par Errors
/// The codes an operation can fail with are in account_server/error_codes.h, each with
/// when it is raised. Every operation can fail with kNotInitialized (no client),
/// kBaseUrlHasUserInfo (a name or password before "@" in the base URL), kMalformedBaseUrl
/// (no http or https scheme, no host, a bad port, a space or control character, a query
/// or fragment), kEmptyId (an id or a registration's client or tenant id empty),
/// kServerUnavailable (sending or waiting failed, the client is not running, or HTTP 502;
/// libhttp's failure is its cause), kNoResponse, and the status codes kBadRequest (400),
/// kAccessDeniedStatus (401, 403), kNotFoundStatus (404), kClientAlreadyRegistered (409 with that
/// reason) and kHttpRequestFailed (any other status outside 200-299); the operations that read an
/// answer also with kResponseNotJson and kNotFoundOrUnexpected. The first four are raised
/// before anything is sent. Any error record that finds no memory is the static record
/// kOutOfMemory. No message holds the call's secret (the bearer token, the
/// credentials of an Authorization value, the client secret): it is shown as [secret].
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
///
/// Made by the library for every failure and owned by the caller, who frees it exactly
/// once with AccountServer_DeleteError(). Its bytes never change; any thread may read
/// them, but none while another frees the handle.
struct AccountServer_Error {
  uint8_t* data;  ///< owned by the handle; never empty
  uint32_t size;  ///< bytes at data
};

/// Argument of the four read operations. The request path is appended to baseUrl as it
/// is (so it ends without a slash), followed by id, percent-encoded as a path segment.
struct AccountServer_InfoQuery {
  std::string baseUrl;      ///< scheme and authority of the account server, e.g. https://as:443
  std::string id;           ///< tenant, agent (client), storage or client id
  std::string accessToken;  ///< bearer token, with or without the "Bearer " prefix
  Common::Retry retry;      ///< retries of the query (by default: unreachable or 502 only)
};

/// Result of AccountServer_Client_GetTenantInfo(). A member the answer lacks or holds as
/// null is empty; a boolean reads as "true" or "false".
struct AccountServer_TenantInfo {
  std::string name;      ///< "name"
  std::string parentId;  ///< "parent_id"
};

/// Result of AccountServer_Client_GetAgentInfo(). A member the answer lacks or holds as
/// null is empty (also both "data" members when "data" is missing or null).
struct AccountServer_AgentInfo {
  std::string tenantId;   ///< "tenant_id"
  std::string agentType;  ///< "data"."agent_type"
  std::string hostname;   ///< "data"."hostname"
};

/// Result of AccountServer_Client_GetStorageInfo(). A member the answer lacks or holds as
/// null is empty.
struct AccountServer_StorageInfo {
  std::string name;  ///< "name"
  std::string url;   ///< "url"
};

/// Argument of AccountServer_Client_RegisterAuthClient(). Sent once, never retried.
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

/// Result of AccountServer_Client_RegisterAuthClient(). The answer must hold the three
/// members as JSON strings.
struct AccountServer_AuthClientCredentials {
  std::string clientId;                 ///< "client_id" of the answer
  std::string clientSecret;             ///< "client_secret" of the answer
  std::string reserved;                 ///< never written by the library
  std::string registrationAccessToken;  ///< "registration_access_token" of the answer
};

/// Argument of AccountServer_Client_UnregisterAuthClient(). Sent once, never retried. The
/// client id is percent-encoded as a path segment.
struct AccountServer_UnregisterAuthClientParams {
  std::string baseUrl;        ///< scheme and authority of the account server
  std::string clientId;       ///< the registered client to delete
  std::string authorization;  ///< the complete "Authorization" header value
};

/// Argument of AccountServer_Client_GetClientToken() (OAuth 2.0 client credentials).
struct AccountServer_ClientTokenParams {
  std::string baseUrl;       ///< scheme and authority of the identity provider
  std::string clientId;      ///< the client's id
  std::string clientSecret;  ///< the client's secret
  std::string scope;         ///< empty: no scope field
  std::string userAgent;     ///< empty: no User-Agent header
  Common::Retry retry;       ///< retry.enabled false: exactly one exchange
};

/// \brief Creates the one client of the process from \p settings.
///
/// The settings are copied (member 7, poolSize, is always passed as 64). The client is
/// not running yet: AccountServer_Client_Run() opens it for requests. A null pointer, or a
/// call while the client exists, is ignored; after AccountServer_Client_Uninitialize() the
/// client may be created again. Must not run concurrently with any other function of
/// the library.
/// \param settings the HTTP client's settings (0 or empty members: the defaults)
ACCOUNT_SERVER_API void AccountServer_Client_Initialize(const Http::Client::Settings* settings);
/// \brief Destroys the client; ends every retry pause in progress.
///
/// The client is stopped first; without a client nothing happens. Later operations fail
/// with kNotInitialized until AccountServer_Client_Initialize() runs again. Must not run
/// concurrently with any other function of the library.
ACCOUNT_SERVER_API void AccountServer_Client_Uninitialize();
/// \brief Opens the client for requests (starts the HTTP library's processing); retry
/// pauses last again after a Stop.
///
/// Any thread, also while operations run; Run and Stop never overlap each other.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError():
/// kNotInitialized without a client, libhttp's 0x03100002 when the client is running
/// already, kUnreadableHttpError when libhttp's error cannot be read
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Run();
/// \brief Closes the client (stops the HTTP library's processing) and ends every retry
/// pause in progress: the remaining attempts fail at once and their calls return.
///
/// An exchange in progress ends with kServerUnavailable, caused by libhttp's 0x03100004,
/// before Stop returns (Stop waits for the exchanges of other threads); later requests
/// fail at once with kServerUnavailable, caused by 0x03100003, with nothing sent, until
/// AccountServer_Client_Run(). Any thread, also while operations run.
/// \return null, or an error handle the caller frees with AccountServer_DeleteError():
/// kNotInitialized without a client, libhttp's 0x03100003 when the client is not running,
/// kUnreadableHttpError when libhttp's error cannot be read
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_Stop();

/// \brief Reads a tenant: GET {baseUrl}/api/account_server/v2/tenants/{id} with a bearer
/// token; retries by query->retry.
///
/// Pointers must be valid; \p result is written only on success. Any thread,
/// concurrently with other operations.
/// \param query the server, the tenant id, the token and the retry policy
/// \param result the tenant's "name" and "parent_id"
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h); kNotFoundOrUnexpected, caused by kNotFoundStatus,
/// for HTTP 404; kResponseNotJson; kNotFoundOrUnexpected when the answer is not an object
/// or "name" or "parent_id" is neither text, boolean nor null
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetTenantInfo(
    const AccountServer_InfoQuery* query, AccountServer_TenantInfo* result);
/// \brief Reads an agent: GET .../clients/{id}; the answer's "type" must be "agent".
/// Retries by query->retry.
///
/// Pointers must be valid; \p result is written only on success. Messages never quote
/// the answer (it may hold credentials). Any thread, concurrently with other operations.
/// \param query the server, the client id, the token and the retry policy
/// \param result the agent's tenant, type and host name
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h); kNotFoundOrUnexpected, caused by kNotFoundStatus,
/// for HTTP 404; kResponseNotJson; kNotFoundOrUnexpected when "type" is not "agent" or a
/// member is not as expected
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetAgentInfo(
    const AccountServer_InfoQuery* query, AccountServer_AgentInfo* result);
/// \brief Reads a storage: GET .../infra/{id}; "capabilities" must be ["zolt+murin2.0"].
/// Retries by query->retry.
///
/// Pointers must be valid; \p result is written only on success. Any thread,
/// concurrently with other operations.
/// \param query the server, the storage id, the token and the retry policy
/// \param result the storage's "name" and "url"
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h); kNotFoundOrUnexpected, caused by kNotFoundStatus,
/// for HTTP 404; kResponseNotJson; kNotFoundOrUnexpected when the answer is not an object,
/// its capabilities are other than that one, or a member is not as expected
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetStorageInfo(
    const AccountServer_InfoQuery* query, AccountServer_StorageInfo* result);
/// \brief Reads a client's secret: GET .../clients/{id}, its "client_secret". Retries by
/// query->retry.
///
/// Pointers must be valid; \p clientSecret is written only on success (empty when the
/// answer's member is missing or null). Messages never quote the answer. Any thread,
/// concurrently with other operations.
/// \param query the server, the client id, the token and the retry policy
/// \param clientSecret the secret
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h); kNotFoundOrUnexpected, caused by kNotFoundStatus,
/// for HTTP 404; kResponseNotJson; kNotFoundOrUnexpected when "client_secret" is not as
/// expected
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientSecret(
    const AccountServer_InfoQuery* query, std::string* clientSecret);
/// \brief Registers an authentication client: POST .../clients with a JSON document, sent
/// once and never retried.
///
/// The document holds "client_id", "type", "tenant_id", "data" ("agent_type",
/// "hostname") and "token_endpoint_auth_method". Pointers must be valid; \p credentials
/// is written only on success. Messages never quote the answer. Any thread, concurrently
/// with other operations.
/// \param params the server, the document's members and the Authorization value
/// \param credentials the issued client id, secret and registration access token
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h), kClientAlreadyRegistered among them;
/// kResponseNotJson; kNotFoundOrUnexpected when one of the three members is not a string
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_RegisterAuthClient(
    const AccountServer_RegisterAuthClientParams* params,
    AccountServer_AuthClientCredentials* credentials);
/// \brief Deletes a registered client: DELETE .../clients/{clientId}, sent once and never
/// retried. Any status from 200 to 299 is success; the answer is not read.
///
/// The pointer must be valid. Any thread, concurrently with other operations.
/// \param params the server, the client id and the Authorization value
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h)
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_UnregisterAuthClient(
    const AccountServer_UnregisterAuthClientParams* params);
/// \brief Requests an access token: POST {baseUrl}/idp/token, OAuth 2.0 client-credentials
/// form; retried only when params->retry.enabled is set.
///
/// Without retries the request makes one connection attempt. \p accessToken is written
/// only on success. Messages never quote the answer. Any thread, concurrently with other
/// operations.
/// \param params the identity provider, the client's id and secret, scope, User-Agent and
/// the retry policy
/// \param accessToken the answer's "access_token"
/// \return null, or an error handle the caller frees with AccountServer_DeleteError(): the
/// errors of every operation (client.h); kInvalidScope when a 400, 401 or 403 answer gives
/// the reason "invalid_scope"; kResponseNotJson; kNotFoundOrUnexpected when
/// "access_token" is not a string
ACCOUNT_SERVER_API AccountServer_Error* AccountServer_Client_GetClientToken(
    const AccountServer_ClientTokenParams* params, std::string* accessToken);

/// \brief Copies min(size, capacity) bytes of the handle's serialized error to
/// \p destination and returns the full size (0 for a null handle).
///
/// Call with capacity 0 (destination may then be null) to learn the size; a null
/// destination takes nothing, whatever the capacity. The handle stays owned by the
/// caller. Any thread.
/// \param error the handle, or null
/// \param destination where the bytes go
/// \param capacity bytes at destination
/// \return the size of the serialized error, whatever was copied
ACCOUNT_SERVER_API uint32_t AccountServer_SerializeError(const AccountServer_Error* error,
                                                         void* destination, uint32_t capacity);
/// \brief Frees a handle and its bytes, exactly once per handle; a null handle is ignored.
///
/// Any thread; no other thread may be reading the handle.
/// \param error a handle one of the functions above returned, or null
ACCOUNT_SERVER_API void AccountServer_DeleteError(AccountServer_Error* error);

#endif  // ACCOUNT_SERVER_CLIENT_H
