/// \file
/// \brief The error codes a host can meet in an error chain, by name: a retry filter
/// (Common::Retry::shouldRetry) tests them with Common::Error::GetCode or FindCode, and a
/// decoded error (account_server/error_decoder.h) holds them in ErrorRecordView::code.
///
/// Each constant says when it is raised (docs/error-format.md shows the messages). The
/// C interface's own codes are the ASC_ERROR_* macros of account_server/c_client.h;
/// libhttp's own family (0x0310xxxx), met as the cause of kServerUnavailable, is in
/// docs/http-library.md.
#ifndef ACCOUNT_SERVER_ERROR_CODES_H
#define ACCOUNT_SERVER_ERROR_CODES_H

#include <cstdint>

#include "account_server/toolchain_check.h"

/// The library's C++ helpers for hosts (error decoder, error codes).
namespace AccountServer {
/// The error codes a host can meet in an error chain.
namespace ErrorCodes {

/// \name Status errors
/// The status error a retry filter receives for a failed exchange that got a response,
/// one code per HTTP status (and one for any status not listed). It is made for the
/// filter only, from that response: one record with the message "HTTP request failure
/// for URL ...", the parameters uri and status; the chain an operation returns holds the
/// operation's own codes below instead.
/// \{
constexpr uint32_t kStatusBadRequest = 0x0247000A;            ///< status error for HTTP 400
constexpr uint32_t kStatusUnauthorized = 0x0247000B;          ///< status error for HTTP 401
constexpr uint32_t kStatusForbidden = 0x0247000C;             ///< status error for HTTP 403
constexpr uint32_t kStatusNotFound = 0x0247000D;              ///< status error for HTTP 404
constexpr uint32_t kStatusMethodNotAllowed = 0x0247000E;      ///< status error for HTTP 405
constexpr uint32_t kStatusConflict = 0x0247000F;              ///< status error for HTTP 409
constexpr uint32_t kStatusPayloadTooLarge = 0x02470010;       ///< status error for HTTP 413
constexpr uint32_t kStatusUnsupportedMediaType = 0x02470011;  ///< status error for HTTP 415
constexpr uint32_t kStatusServiceUnavailable = 0x02470012;    ///< status error for HTTP 503
constexpr uint32_t kStatusOther = 0x02470013;                 ///< any status not listed here
constexpr uint32_t kStatusBadGateway = 0x02470015;            ///< status error for HTTP 502
constexpr uint32_t kStatusGatewayTimeout = 0x02470016;        ///< status error for HTTP 504
constexpr uint32_t kStatusInternalServerError = 0x02470017;   ///< status error for HTTP 500
constexpr uint32_t kStatusTooManyRequests = 0x0247001B;       ///< status error for HTTP 429
/// \}

/// \name The operations' own failures
/// The head codes (and causes) of the chains the exported functions return.
/// \{

/// An answer with a status outside 200-299 that has no code below: also 409 with
/// another reason, and 407 (the message says the proxy refused the request). The record
/// holds the status as the parameter HttpStatus.
constexpr uint32_t kHttpRequestFailed = 0x02950001;
/// An answer with status 400. The record holds the status as the parameter HttpStatus.
constexpr uint32_t kBadRequest = 0x02950002;
/// An operation, AccountServer_Client_Run() or AccountServer_Client_Stop() without a client
/// (no AccountServer_Client_Initialize(), or after AccountServer_Client_Uninitialize()):
/// "Not initialized."; nothing is sent.
constexpr uint32_t kNotInitialized = 0x02950003;
/// Sending or waiting failed, or status 502: what the default retry filter retries. For
/// a failed exchange libhttp's failure is the cause: e.g. 0x0310000B (cannot connect),
/// 0x0310000A (time-out), 0x03100003 (the client is not running, nothing sent),
/// 0x03100004 (the client was stopped during the exchange).
constexpr uint32_t kServerUnavailable = 0x02950004;
/// An answer with status 401 or 403; its cause is kAccessDenied.
constexpr uint32_t kAccessDeniedStatus = 0x02950015;
/// The exchange completed without a response.
constexpr uint32_t kNoResponse = 0x0295002B;
/// The token endpoint answered 400, 401 or 403 with the reason "invalid_scope"
/// ("Invalid scope: {scope}"); the status failure is its cause.
constexpr uint32_t kInvalidScope = 0x0295002C;
/// An answer with status 409 whose reason ("error", else "reason", else "code" of the
/// JSON answer) is "ReasonClientAlreadyRegistered".
constexpr uint32_t kClientAlreadyRegistered = 0x0295002D;
/// An answer with status 404 (under kNotFoundOrUnexpected for an info query).
constexpr uint32_t kNotFoundStatus = 0x0295002E;
/// AccountServer_Client_Run() or AccountServer_Client_Stop(): libhttp reported an error
/// whose bytes cannot be read.
constexpr uint32_t kUnreadableHttpError = 0x02950030;
/// An operation's base URL holds user information (a name or password before "@"):
/// nothing is sent, the message does not quote the URL, and it is never retried.
constexpr uint32_t kBaseUrlHasUserInfo = 0x02950031;
/// An operation's id is empty: the id of an info query, the client or tenant id of a
/// registration, the client id of an unregistration or a token request ("The tenant id
/// is empty; ..." names which). Nothing is sent (an empty path segment would name the
/// collection, GET .../tenants/), and it is never retried.
constexpr uint32_t kEmptyId = 0x02950032;
/// An operation's base URL is not an http:// or https:// URL with a host, an optional
/// port from 1 to 65535 and an optional path: no scheme or another one, no host, a
/// malformed IPv6 literal or port, a space or control character, a query or a fragment.
/// Nothing is sent, the message says which rule and does not quote the URL, and it is
/// never retried.
constexpr uint32_t kMalformedBaseUrl = 0x02950033;
/// A response body that an operation reads is not JSON ("Failed to parse response json:
/// ..."; the answer is withheld where it may hold credentials).
constexpr uint32_t kResponseNotJson = 0x02900001;
/// Not found (404 behind an info query, with kNotFoundStatus as its cause), or an answer
/// not as expected: a member missing or of the wrong type, an agent whose "type" is not
/// "agent", a storage without the one supported capability.
constexpr uint32_t kNotFoundOrUnexpected = 0x00040011;
/// The cause under kAccessDeniedStatus ("Access to the file is denied.").
constexpr uint32_t kAccessDenied = 0x00040014;
/// No memory for an error record: the chain holds the one static record instead.
constexpr uint32_t kOutOfMemory = 0x0000FFF2;
/// \}

}  // namespace ErrorCodes
}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_ERROR_CODES_H
