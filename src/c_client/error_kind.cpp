// The kind of a failure, read from its chain by the same rules account-server-client
// uses for its exit codes: status first, then transport failures, then answers that
// are not as expected. A call that asc_stop ended (which the program never does) is a
// kind of its own.
#include <cstdint>
#include <initializer_list>

#include "account_server/c_client.h"
#include "account_server/error_codes.h"
#include "c_error.h"
#include "shared/failure_summary.h"

namespace {

namespace Codes = AccountServer::ErrorCodes;

// libhttp's transport failures (docs/http-library.md).
constexpr uint32_t kHttpResponseTooLarge = 0x03100009;
constexpr uint32_t kHttpTimedOut = 0x0310000A;
constexpr uint32_t kHttpConnectFailed = 0x0310000B;
constexpr uint32_t kHttpTlsFailed = 0x0310000C;
constexpr uint32_t kHttpTransferFailed = 0x0310000D;
constexpr uint32_t kOwnFamilyHigh = ASC_ERROR_NULL_ARGUMENT >> 16;

bool Holds(const asc_error& error, std::initializer_list<uint32_t> codes) {
  for (const AccountServer::ErrorRecordView& record : error.decoded.records) {
    for (uint32_t code : codes) {
      if (record.code == code) return true;
    }
  }
  return false;
}

asc_error_kind ByStatus(const asc_error& error, uint32_t status) {
  if (Holds(error, {Codes::kClientAlreadyRegistered}) || status == 409) return ASC_KIND_CONFLICT;
  if (status == 401 || status == 403 || Holds(error, {Codes::kAccessDeniedStatus})) {
    return ASC_KIND_ACCESS_DENIED;
  }
  if (status == 404 || Holds(error, {Codes::kNotFoundStatus})) return ASC_KIND_NOT_FOUND;
  return ASC_KIND_NONE;
}

bool Unavailable(const asc_error& error, uint32_t status) {
  return Holds(error, {kHttpConnectFailed, kHttpTimedOut, kHttpTlsFailed, kHttpTransferFailed,
                       Codes::kNoResponse}) ||
         status == 502 || status == 503 || status == 504;
}

bool Unexpected(const asc_error& error) {
  return Holds(error, {Codes::kResponseNotJson, kHttpResponseTooLarge}) ||
         error.decoded.records.front().code == Codes::kNotFoundOrUnexpected;
}

}  // namespace

ASC_C_API asc_error_kind asc_error_get_kind(const asc_error* error) {
  if (error == nullptr) return ASC_KIND_NONE;
  if (error->decoded.records.empty()) return ASC_KIND_OTHER;
  const uint32_t head = error->decoded.records.front().code;
  if (head >> 16 == kOwnFamilyHigh && head != ASC_ERROR_OUT_OF_MEMORY &&
      head != ASC_ERROR_INTERNAL) {
    return ASC_KIND_INVALID_ARGUMENT;
  }
  if (Failure::IsCancelled(error->decoded)) return ASC_KIND_CANCELLED;
  const asc_error_kind byStatus = ByStatus(*error, error->httpStatus);
  if (byStatus != ASC_KIND_NONE) return byStatus;
  if (Unavailable(*error, error->httpStatus)) return ASC_KIND_UNAVAILABLE;
  if (Unexpected(*error)) return ASC_KIND_UNEXPECTED_ANSWER;
  return ASC_KIND_OTHER;
}
