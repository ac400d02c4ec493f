/// \file
/// \brief The error codes a host can meet in an error chain, by name: a retry filter
/// (Common::Retry::shouldRetry) tests them with Common::Error::GetCode or FindCode, and a
/// decoded error (account_server/error_decoder.h) holds them in ErrorRecordView::code.
/// docs/error-format.md says when each is raised; libhttp's own family (0x0310xxxx) is
/// in docs/http-library.md.
#ifndef ACCOUNT_SERVER_ERROR_CODES_H
#define ACCOUNT_SERVER_ERROR_CODES_H

#include <cstdint>

#include "account_server/toolchain_check.h"

/// The library's C++ helpers for hosts (error decoder, error codes).
namespace AccountServer {
/// The error codes a host can meet in an error chain.
namespace ErrorCodes {

// The status error a retry filter receives for a failed exchange that got a response,
// one code per HTTP status (and one for any status not listed).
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

// The operations' own failures.
constexpr uint32_t kHttpRequestFailed = 0x02950001;  ///< a failing status without a code below
constexpr uint32_t kBadRequest = 0x02950002;         ///< status 400
constexpr uint32_t kNotInitialized = 0x02950003;     ///< no AccountServer_Client_Initialize
/// Sending or waiting failed, or status 502: what the default retry filter retries.
constexpr uint32_t kServerUnavailable = 0x02950004;
constexpr uint32_t kAccessDeniedStatus = 0x02950015;       ///< status 401 or 403
constexpr uint32_t kNoResponse = 0x0295002B;               ///< the exchange ended without one
constexpr uint32_t kInvalidScope = 0x0295002C;             ///< the token endpoint: invalid_scope
constexpr uint32_t kClientAlreadyRegistered = 0x0295002D;  ///< 409 ReasonClientAlreadyRegistered
constexpr uint32_t kNotFoundStatus = 0x0295002E;           ///< status 404
constexpr uint32_t kUnreadableHttpError = 0x02950030;      ///< libhttp's error bytes unreadable
constexpr uint32_t kBaseUrlHasUserInfo = 0x02950031;       ///< user@ in the base URL; not sent
constexpr uint32_t kResponseNotJson = 0x02900001;          ///< a response body is not JSON
/// Not found (404 behind an info query), or an answer not as expected.
constexpr uint32_t kNotFoundOrUnexpected = 0x00040011;
constexpr uint32_t kAccessDenied = 0x00040014;  ///< the cause under kAccessDeniedStatus
constexpr uint32_t kOutOfMemory = 0x0000FFF2;   ///< no memory for an error record

}  // namespace ErrorCodes
}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_ERROR_CODES_H
