/** \file
 * \brief The account server client library for C and other languages: the C interface of
 * libaccount_server_client_c.so.1.
 *
 * It offers everything libaccount_server_client.so does (the client lifecycle, the seven
 * operations, retry policies, the error chain) with C types only, so that a host written
 * in C, or one calling through a foreign function interface (Python ctypes or cffi,
 * Rust, Go), needs no C++ runtime of its own. It compiles as C99 and later and as C++11
 * and later. The library exports exactly the asc_* functions of this header, under the
 * symbol version ACCOUNT_SERVER_CLIENT_C_1.
 *
 * \par Order of calls
 * asc_settings_init() and asc_initialize() create the one client of the process, asc_run()
 * opens it for requests; then the operations may run, on any number of threads. asc_stop()
 * closes it again (asc_run() reopens it), asc_uninitialize() destroys it. An operation on a
 * client that is not running fails with the library's 0x02950004, caused by libhttp's
 * 0x03100003, and nothing is sent.
 *
 * \par Texts
 * Every text passed in is a NUL-terminated UTF-8 string. A null text pointer
 * inside an argument struct means the empty text. A text that is not valid UTF-8 (a
 * broken sequence, an overlong form, a surrogate, a code point above U+10FFFF) is
 * refused with ASC_ERROR_INVALID_UTF8 before anything is sent.
 *
 * \par Ownership
 * The library reads argument structs only during the call and keeps
 * nothing of them. Texts in result structs are allocated by the library and belong to
 * the caller, who frees them with the free function of that result struct. Every
 * function that can fail returns an asc_error handle: null for success, otherwise a
 * new handle that the caller owns and frees exactly once with asc_error_free(). Texts
 * that an asc_error_* accessor returns belong to the handle and stay valid until it
 * is freed.
 *
 * \par Threads
 * asc_initialize() and asc_uninitialize() must not run concurrently with any
 * other function of this library. Everything else may be called from any thread at
 * any time: the operations run concurrently, each blocking its calling thread until
 * its exchange (and retries) is over; asc_stop() from another thread ends the calls in
 * progress. Error handles, result structs and settings structs are plain data: one
 * thread at a time may use each.
 *
 * \par Errors
 * A failure of the account server client library is handed over unchanged:
 * the codes are those of account_server/error_codes.h and docs/error-format.md.
 * Failures found by this interface itself (bad arguments, wrong order of calls) have
 * the codes ASC_ERROR_* below, in a family of their own, and nothing is sent for them.
 * No function that returns an asc_error lets an exception out to the caller.
 */
#ifndef ACCOUNT_SERVER_C_CLIENT_H
#define ACCOUNT_SERVER_C_CLIENT_H

#include <stddef.h>
#include <stdint.h>

/** Marks the exported functions: C linkage (also when the header is compiled as C++),
 * default visibility. */
#ifdef __cplusplus
#define ASC_C_API extern "C" __attribute__((visibility("default")))
#else
#define ASC_C_API extern __attribute__((visibility("default")))
#endif

/** \name Error codes of this interface
 * The head record's code of a failure this interface finds itself. Such a failure is a
 * handle of one record, whose file is "account_server_client_c/interface", whose
 * function is the refusing function (empty for ASC_ERROR_OUT_OF_MEMORY) and whose module
 * is "account_server_client_c"; a message that concerns an argument names it (never its
 * value, which may be a secret), also in the record's text parameter "argument". Nothing
 * is sent for any of them.
 * \{
 */

/** A pointer to an argument or result struct (or to a settings struct) is null: the
 * settings of asc_initialize(), the arguments or the result of an operation. */
#define ASC_ERROR_NULL_ARGUMENT 0x02980001u
/** An operation, asc_run() or asc_stop() before asc_initialize() (or after
 * asc_uninitialize()). */
#define ASC_ERROR_NOT_INITIALIZED 0x02980002u
/** The settings struct's struct_size and version do not belong to a version of the
 * struct this library knows: it was not made by asc_settings_init(), or comes from a
 * newer header than the library. Raised by asc_initialize(). */
#define ASC_ERROR_SETTINGS_VERSION 0x02980003u
/** A text argument is not valid UTF-8. The message names the member, never its value,
 * and the offset of the first bad byte. Raised by asc_initialize() and every operation. */
#define ASC_ERROR_INVALID_UTF8 0x02980004u
/** asc_initialize() while the client exists (asc_uninitialize() first). */
#define ASC_ERROR_ALREADY_INITIALIZED 0x02980005u
/** Memory ran out in this interface. Every such failure is the same preallocated handle,
 * which asc_error_free() leaves alone; any function that returns an asc_error may give it. */
#define ASC_ERROR_OUT_OF_MEMORY 0x02980006u
/** The library failed in an unforeseen way (an exception reached this interface); the
 * message holds the exception's text. Any function that returns an asc_error may give
 * it. */
#define ASC_ERROR_INTERNAL 0x02980007u

/** \} */

/** \name Errors
 * Every accessor takes a null handle as "no error": counts and numbers are 0, texts
 * are "". A record index at or past asc_error_record_count() gives the same. Texts are
 * UTF-8, never null, valid until the handle is freed. Any thread; one thread at a time
 * per handle.
 * \{
 */

/** An error chain: the head record is the outermost failure, each further record the
 * cause of the one before. Opaque; read it with the accessors below. */
typedef struct asc_error asc_error;

/** The head record's code.
 * \param error the handle, or null
 * \return the code of record 0 */
ASC_C_API uint32_t asc_error_code(const asc_error* error);
/** What failed, in one line of words, as account-server-client prints it for the same
 * failure: "tenant t not found (HTTP 404)", "cannot connect to 127.0.0.1:1: connection
 * refused; is the server running at 127.0.0.1:1?", "the answer for tenant t is not
 * JSON"; "starting the client failed" from asc_run() and "stopping the client failed"
 * from asc_stop(); "tenant t: cancelled, the client was stopped" for a call that
 * asc_stop() ended (ASC_KIND_CANCELLED). For a failure of this interface (ASC_ERROR_*),
 * and the library's refusal of an empty id or a malformed base URL ("The tenant id is
 * empty; the request was not sent."), it is the head record's message. Control
 * characters are escaped (\\x and two hex digits). The head record's own message (often
 * empty for the library's failures) is
 * asc_error_record_message(error, 0); the whole chain is asc_error_text().
 * \param error the handle, or null
 * \return the summary line, "" for a null handle */
ASC_C_API const char* asc_error_message(const asc_error* error);
/** The HTTP status of the answer that caused the failure: the first record of the chain
 * that holds one (parameter HttpStatus or status); 0 when no answer was involved.
 * \param error the handle, or null
 * \return the status, or 0 */
ASC_C_API uint32_t asc_error_http_status(const asc_error* error);

/** The number of records in the chain (at least 1 for a failure).
 * \param error the handle, or null
 * \return the count, 0 for a null handle */
ASC_C_API size_t asc_error_record_count(const asc_error* error);
/** The code of a record.
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the record's code, or 0 */
ASC_C_API uint32_t asc_error_record_code(const asc_error* error, size_t index);
/** The message of a record ("" when it has none).
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the record's message, or "" */
ASC_C_API const char* asc_error_record_message(const asc_error* error, size_t index);
/** The record's 64-bit site code, which names the raising place (docs/error-format.md).
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the site code, or 0 */
ASC_C_API uint64_t asc_error_record_site(const asc_error* error, size_t index);
/** The record's origin: its file family ("" when absent).
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the file family, or "" */
ASC_C_API const char* asc_error_record_file(const asc_error* error, size_t index);
/** The record's origin: its function ("" when absent).
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the function's name, or "" */
ASC_C_API const char* asc_error_record_function(const asc_error* error, size_t index);
/** The record's origin: its line (0 when absent).
 * \param error the handle, or null
 * \param index 0 for the head
 * \return the line, or 0 */
ASC_C_API uint32_t asc_error_record_line(const asc_error* error, size_t index);

/** Copies min(size, capacity) bytes of the serialized chain to destination and returns
 * the full size; call with capacity 0 (destination may then be null) to learn it. A
 * null destination takes nothing. For a failure of the library these are exactly the
 * bytes AccountServer_SerializeError() gives; this interface's own failures are written
 * in the same format (read them with account_server/error_decoder.h).
 * \param error the handle, or null
 * \param destination where the bytes go, or null
 * \param capacity bytes at destination
 * \return the size of the serialized chain, 0 for a null handle */
ASC_C_API size_t asc_error_serialize(const asc_error* error, void* destination, size_t capacity);
/** The whole chain as readable multi-line text, one block per record, control
 * characters escaped (the text of AccountServer::FormatDecodedError).
 * \param error the handle, or null
 * \return the text, "" for a null handle */
ASC_C_API const char* asc_error_text(const asc_error* error);

/** The kind of a failure, for a host that reacts to kinds rather than codes. The values
 * are the exit codes account-server-client gives for the same failure (the program
 * never meets ASC_KIND_CANCELLED: it stops no call). */
typedef enum asc_error_kind {
  ASC_KIND_NONE = 0,              /**< a null handle: success */
  ASC_KIND_OTHER = 1,             /**< a failure without a kind of its own */
  ASC_KIND_INVALID_ARGUMENT = 2,  /**< refused by this interface or the library; nothing sent */
  ASC_KIND_ACCESS_DENIED = 3,     /**< HTTP 401 or 403: credentials refused */
  ASC_KIND_NOT_FOUND = 4,         /**< HTTP 404 */
  ASC_KIND_CONFLICT = 5,          /**< HTTP 409, e.g. a client already registered */
  ASC_KIND_UNAVAILABLE = 6,       /**< cannot connect, time-out, TLS, no answer, 502-504 */
  ASC_KIND_UNEXPECTED_ANSWER = 7, /**< an answer that is not JSON or not as expected */
  /** ended by asc_stop() while it ran (its exchange or its retry pause), or made while
   * the client was stopped; the server may have received the request */
  ASC_KIND_CANCELLED = 8
} asc_error_kind;
/** The kind of a failure, read from its chain by the rules account-server-client takes
 * its exit codes from, in this order: a code ASC_ERROR_* (other than
 * ASC_ERROR_OUT_OF_MEMORY and ASC_ERROR_INTERNAL), or the library's refusal of an empty id
 * (0x02950032) or of a base URL (0x02950031, 0x02950033), is an invalid argument; then
 * libhttp's 0x03100004 (stopped while in progress), or its 0x03100003 (not running)
 * under the library's 0x02950004, is cancelled; then the
 * HTTP status (asc_error_http_status()) or the library's status codes give conflict (409,
 * or a client already registered), access denied (401, 403) or not found (404); then
 * libhttp's time-out, connect, TLS and transfer failures, a request sent once that was not
 * repeated (0x0310000F), no response and the statuses 502 to 504 give unavailable; then an
 * answer that is not JSON, one larger than the body limit, one that is not well-formed
 * HTTP (0x03100010), or a head code 0x00040011 gives unexpected answer; anything else,
 * and a failure of asc_run() or asc_stop(), is other.
 * \param error the handle, or null
 * \return the kind, ASC_KIND_NONE for a null handle */
ASC_C_API asc_error_kind asc_error_get_kind(const asc_error* error);

/** Frees a handle; a null handle is ignored. Call it exactly once for each handle a
 * function of this interface returned, and never for the one a retry filter receives.
 * \param error the handle, or null */
ASC_C_API void asc_error_free(asc_error* error);

/** \} */

/** \name Settings
 * \{
 */

/** The version of asc_settings this header describes. A later header may add members
 * at the end and raise it; the library keeps accepting the structs of every earlier
 * version (reading only the members that version had). */
#define ASC_SETTINGS_VERSION 1u

/** The HTTP client's settings (the members of Http::Client::Settings, in its order; their
 * meaning and defaults are in docs/http-library.md). 0 or a null/empty text means "use
 * the default". Make it with asc_settings_init(), then change the members you need.
 * asc_initialize() copies it; its texts are not kept. */
typedef struct asc_settings {
  uint32_t struct_size;            /**< set by asc_settings_init(): sizeof(asc_settings) */
  uint32_t version;                /**< set by asc_settings_init(): ASC_SETTINGS_VERSION */
  uint16_t max_response_body_mib;  /**< response body limit in MiB (0: 16 MiB) */
  int32_t allow_insecure_tls;      /**< nonzero: accept TLS peers without verification */
  const char* ca_file;             /**< CA bundle file (null: system default) */
  const char* proxy;               /**< proxy URL (null: none) */
  int32_t connect_timeout_seconds; /**< connect time-out (0: 10 s) */
  int32_t connection_attempts;     /**< attempts to connect (default 1) */
  int32_t pool_size;               /**< idle connections kept; the library always uses 64 */
  const char* user_agent;          /**< default User-Agent (null: libhttp's own) */
  int32_t request_timeout_seconds; /**< whole-exchange time-out (0: 60 s) */
  const char* client_cert_file;    /**< TLS client certificate file (null: none) */
  const char* client_key_file;     /**< TLS client key file (null: none) */
} asc_settings;

/** Fills settings with the defaults and records its size and version. Does nothing for
 * a null pointer. Any thread.
 * \param settings the struct to fill (every member is written) */
ASC_C_API void asc_settings_init(asc_settings* settings);

/** \} */

/** \name Lifecycle
 * \{
 */

/** Creates the one client of the process from settings (copied; the texts are not kept).
 * The client is not running yet: asc_run() opens it for requests.
 * Errors: ASC_ERROR_NULL_ARGUMENT, ASC_ERROR_SETTINGS_VERSION, ASC_ERROR_INVALID_UTF8,
 * ASC_ERROR_ALREADY_INITIALIZED, ASC_ERROR_OUT_OF_MEMORY. Not concurrently with any
 * other function of this library.
 * \param settings made by asc_settings_init(), then changed as needed
 * \return null, or a handle the caller frees with asc_error_free() */
ASC_C_API asc_error* asc_initialize(const asc_settings* settings);
/** Opens the client for requests (and makes retry pauses last again after asc_stop()).
 * Errors: ASC_ERROR_NOT_INITIALIZED; the library's own when it is running already
 * (libhttp's 0x03100002). Any thread.
 * \return null, or a handle the caller frees with asc_error_free() */
ASC_C_API asc_error* asc_run(void);
/** Closes the client: new requests fail at once, every exchange and retry pause in
 * progress ends and its call returns. Any thread, also while operations run.
 * Errors: ASC_ERROR_NOT_INITIALIZED; the library's own (libhttp's 0x03100003 when the
 * client is not running).
 * \return null, or a handle the caller frees with asc_error_free() */
ASC_C_API asc_error* asc_stop(void);
/** Destroys the client (stopping it first); it may be initialized again later. Nothing
 * happens when it does not exist. Not concurrently with any other function. */
ASC_C_API void asc_uninitialize(void);

/** \} */

/** \name Retry policy
 * \{
 */

/** Decides whether a failed attempt is retried: nonzero retries. error is the failure
 * of that attempt (for a failure that came with an answer, a status error, code
 * 0x0247xxxx); it belongs to the library and is valid only during the call. Called on
 * the thread of the operation, between attempts; it must not call asc_initialize() or
 * asc_uninitialize(). When memory runs out to show it the failure, the attempt is not
 * retried. Operations on several threads that share a filter call it concurrently.
 * \param error the failure of the attempt; not to be freed
 * \param user the retry policy's filter_user
 * \return nonzero to retry */
typedef int (*asc_retry_filter)(const asc_error* error, void* user);

/** The retry policy of one operation. All zero: one exchange, the built-in rule. */
typedef struct asc_retry {
  /** Only the token request looks at it: 0 sends exactly once. The info queries always
   * retry by the members below. */
  int32_t enabled;
  int32_t attempts;       /**< exchanges in all, the first included; 1 or less: one */
  uint32_t delay_seconds; /**< pause before each further attempt; asc_stop() ends it */
  /** null: the built-in rule (retry only when the server could not be reached or
   * answered 502). Otherwise called with filter_user for each failed attempt, the last
   * one too. */
  asc_retry_filter filter;
  void* filter_user; /**< passed to filter as it is */
} asc_retry;

/** \} */

/** \name Operations
 * Every operation: arguments and result must not be null (ASC_ERROR_NULL_ARGUMENT);
 * before asc_initialize() it fails with ASC_ERROR_NOT_INITIALIZED; a text that is not
 * UTF-8 fails with ASC_ERROR_INVALID_UTF8; for these nothing is sent. Otherwise the
 * errors are the library's (account_server/error_codes.h), and ASC_ERROR_OUT_OF_MEMORY
 * when a result text cannot be copied. On entry every text of the result is set to null
 * (without freeing what it held: free a result before using it again); on success each
 * holds a new text, which the result's free function releases (also safe after a
 * failure, and twice). Any thread, concurrently.
 * \{
 */

/** The argument of the four read operations. */
typedef struct asc_info_query {
  const char* base_url;     /**< scheme and authority of the account server */
  const char* id;           /**< tenant, agent (client), storage or client id */
  const char* access_token; /**< bearer token, with or without the "Bearer " prefix */
  asc_retry retry;          /**< the query's retries (all zero: one exchange) */
} asc_info_query;

/** The result of asc_get_tenant_info(); free it with asc_tenant_info_free(). */
typedef struct asc_tenant_info {
  char* name;      /**< the answer's "name" */
  char* parent_id; /**< the answer's "parent_id" */
} asc_tenant_info;
/** GET {base_url}/api/account_server/v2/tenants/{id}.
 * \param query the server, the tenant id, the token and the retry policy
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_GetTenantInfo() for the library's errors */
ASC_C_API asc_error* asc_get_tenant_info(const asc_info_query* query, asc_tenant_info* result);
/** Frees the texts of a tenant and sets them to null; a null pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_tenant_info_free(asc_tenant_info* result);

/** The result of asc_get_agent_info(); free it with asc_agent_info_free(). */
typedef struct asc_agent_info {
  char* tenant_id;  /**< the answer's "tenant_id" */
  char* agent_type; /**< the answer's "data"."agent_type" */
  char* hostname;   /**< the answer's "data"."hostname" */
} asc_agent_info;
/** GET .../clients/{id}; the answer's type must be "agent".
 * \param query the server, the client id, the token and the retry policy
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_GetAgentInfo() for the library's errors */
ASC_C_API asc_error* asc_get_agent_info(const asc_info_query* query, asc_agent_info* result);
/** Frees the texts of an agent and sets them to null; a null pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_agent_info_free(asc_agent_info* result);

/** The result of asc_get_storage_info(); free it with asc_storage_info_free(). */
typedef struct asc_storage_info {
  char* name; /**< the answer's "name" */
  char* url;  /**< the answer's "url" */
} asc_storage_info;
/** GET .../infra/{id}; its capabilities must be ["zolt+murin2.0"].
 * \param query the server, the storage id, the token and the retry policy
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_GetStorageInfo() for the library's errors */
ASC_C_API asc_error* asc_get_storage_info(const asc_info_query* query, asc_storage_info* result);
/** Frees the texts of a storage and sets them to null; a null pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_storage_info_free(asc_storage_info* result);

/** The result of asc_get_client_secret(); free it with asc_client_secret_free(). */
typedef struct asc_client_secret {
  char* client_secret; /**< the answer's "client_secret" */
} asc_client_secret;
/** GET .../clients/{id}: the client's secret.
 * \param query the server, the client id, the token and the retry policy
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_GetClientSecret() for the library's errors */
ASC_C_API asc_error* asc_get_client_secret(const asc_info_query* query, asc_client_secret* result);
/** Overwrites the secret with zeros before freeing it, and sets it to null; a null
 * pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_client_secret_free(asc_client_secret* result);

/** The argument of asc_register_auth_client(): POST .../clients with a JSON document,
 * sent once, never retried. */
typedef struct asc_register_params {
  const char* base_url;                   /**< scheme and authority of the account server */
  const char* client_id;                  /**< the document's "client_id" */
  const char* tenant_id;                  /**< also sent as the X-Apigw-Tenant-Id header */
  const char* type;                       /**< the document's "type" */
  const char* agent_type;                 /**< the document's "data"."agent_type" */
  const char* hostname;                   /**< the document's "data"."hostname" */
  const char* token_endpoint_auth_method; /**< the document's "token_endpoint_auth_method" */
  const char* authorization; /**< the complete Authorization header value, sent unchanged */
} asc_register_params;
/** The result of asc_register_auth_client(); free it with asc_auth_client_credentials_free(). */
typedef struct asc_auth_client_credentials {
  char* client_id;                 /**< the answer's "client_id" */
  char* client_secret;             /**< the answer's "client_secret" */
  char* registration_access_token; /**< the answer's "registration_access_token" */
} asc_auth_client_credentials;
/** Registers an authentication client, sent once, never retried.
 * \param params the server, the document's members and the Authorization value
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_RegisterAuthClient() for the library's errors */
ASC_C_API asc_error* asc_register_auth_client(const asc_register_params* params,
                                              asc_auth_client_credentials* result);
/** Overwrites the secret and the token with zeros before freeing them, frees the client
 * id, and sets all three to null; a null pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_auth_client_credentials_free(asc_auth_client_credentials* result);

/** The argument of asc_unregister_auth_client(): DELETE .../clients/{client_id}, sent
 * once, never retried. */
typedef struct asc_unregister_params {
  const char* base_url;      /**< scheme and authority of the account server */
  const char* client_id;     /**< the registered client to delete */
  const char* authorization; /**< the complete Authorization header value */
} asc_unregister_params;
/** Deletes a registered client; the only operation without a result.
 * \param params the server, the client id and the Authorization value
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_UnregisterAuthClient() for the library's errors */
ASC_C_API asc_error* asc_unregister_auth_client(const asc_unregister_params* params);

/** The argument of asc_get_client_token(): POST {base_url}/idp/token, OAuth 2.0 client
 * credentials. */
typedef struct asc_client_token_params {
  const char* base_url;      /**< scheme and authority of the identity provider */
  const char* client_id;     /**< the client's id */
  const char* client_secret; /**< the client's secret */
  const char* scope;         /**< null or empty: no scope field */
  const char* user_agent;    /**< null or empty: no User-Agent header */
  asc_retry retry;           /**< retry.enabled 0: exactly one exchange */
} asc_client_token_params;
/** The result of asc_get_client_token(); free it with asc_client_token_free(). */
typedef struct asc_client_token {
  char* access_token; /**< the answer's "access_token" */
} asc_client_token;
/** Requests an access token with the client's credentials.
 * \param params the identity provider, the client's id and secret, scope, User-Agent and
 * the retry policy
 * \param result written on success
 * \return null, or a handle the caller frees with asc_error_free(): see
 * AccountServer_Client_GetClientToken() for the library's errors */
ASC_C_API asc_error* asc_get_client_token(const asc_client_token_params* params,
                                          asc_client_token* result);
/** Overwrites the token with zeros before freeing it, and sets it to null; a null
 * pointer is ignored.
 * \param result the result, or null */
ASC_C_API void asc_client_token_free(asc_client_token* result);

/** \} */

/** \name Log lines
 * The library writes a few log lines: the progress of retries, a call's final failure
 * after its retries (its text quotes the error chain, over several lines), and failed
 * internal checks. Without a sink they go to standard error (or the file named by
 * ASC_LOG_FILE), each as one line with its time, module, level and place. The lowest
 * level passed on is ASC_LOG_WARNING unless ASC_LOG_LEVEL or asc_set_log_level() says
 * otherwise: a host hears of nothing below warnings by default. The texts and levels
 * are the library's own, as docs/logging.md describes them.
 * \{
 */

/** Detail; the library writes none today. */
#define ASC_LOG_DEBUG 0
/** Progress: a retry scheduled, a retry begun. */
#define ASC_LOG_INFO 2
/** A call's final failure after its retries. The default lowest level. */
#define ASC_LOG_WARNING 4
/** A failed internal check (an assertion report, module "trace"). */
#define ASC_LOG_ERROR 5

/** Receives one log line: its level, its module ("account_server_client" for the
 * library's lines, "trace" for its trace events) and its text, without time, place or
 * line end (the final failure's text holds line feeds where it quotes the chain). The
 * texts are UTF-8 and valid during the call only. Called on the thread that logs (an
 * operation's), one call at a time, never concurrently; it must not call any function
 * of this library, and should return quickly (other threads' lines wait for it).
 * \param level the line's level (ASC_LOG_*)
 * \param module the module that wrote it
 * \param text the line's text
 * \param user the user pointer given to asc_set_log_sink() */
typedef void (*asc_log_sink)(int32_t level, const char* module, const char* text, void* user);

/** Sends the library's log lines at or above the lowest level (asc_set_log_level()) to
 * sink instead of standard error; a null sink sends them there again. When it returns,
 * no call into the previous sink is in progress. Any thread, any time, also before
 * asc_initialize().
 * \param sink the receiver, or null
 * \param user passed to sink as it is */
ASC_C_API void asc_set_log_sink(asc_log_sink sink, void* user);

/** Sets the lowest level of the lines that are passed on, to the sink or to standard
 * error; it beats ASC_LOG_LEVEL. Any thread, any time.
 * \param minimum ASC_LOG_DEBUG for every line, ASC_LOG_WARNING for the default, or any
 * level above ASC_LOG_ERROR for none */
ASC_C_API void asc_set_log_level(int32_t minimum);

/** \} */

/** \name Proxies from the environment
 * The library uses the proxy of its settings only (asc_settings.proxy) and never reads
 * the environment. A host that wants what curl, account-server-client and the Python
 * package do asks this function for each base URL and sets the proxy it gives.
 * \{
 */

/** The proxy the environment names for url, chosen as curl chooses it: http_proxy for
 * http:// (the lower-case name only), https_proxy or HTTPS_PROXY for https://, else
 * all_proxy or ALL_PROXY (a lower-case name first; an empty variable counts as unset);
 * none when no_proxy (or NO_PROXY) names the URL's host. That list is "*" for every host,
 * or entries separated by commas or spaces, case ignored: a host name, which also names
 * the hosts of its domain (a leading dot changes nothing), an IPv4 or IPv6 address
 * (without brackets) or network in CIDR form ("10.0.0.0/8"), each optionally with
 * ":port" (then for that port only). The proxy URL is given as the variable holds it,
 * user information included. Copies min(length + 1, capacity) bytes, NUL-terminated when
 * capacity is not 0, like snprintf. Any thread (it reads the environment).
 * \param url the URL a request goes to (a base URL), or null
 * \param proxy where the proxy URL goes, or null
 * \param capacity bytes at proxy
 * \return the length of the proxy URL, 0 for none (and for a null or unreadable url) */
ASC_C_API size_t asc_environment_proxy(const char* url, char* proxy, size_t capacity);

/** \} */

/** \name Version
 * Static texts; any thread.
 * \{
 */

/** This library's version, e.g. "1.0.0" (ACCOUNT_SERVER_CLIENT_VERSION_STRING).
 * \return a static text */
ASC_C_API const char* asc_version(void);
/** The version of the libcurl it runs on, as libcurl reports it at run time, e.g.
 * "7.88.1" ("" when libcurl gives none).
 * \return a static text */
ASC_C_API const char* asc_curl_version(void);

/** \} */

#endif /* ACCOUNT_SERVER_C_CLIENT_H */
