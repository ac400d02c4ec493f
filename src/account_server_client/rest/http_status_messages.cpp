// The two status tables, side by side, and the status error built from a response.
//
// A status becomes one of two families of codes, and hosts test both (error_codes.h),
// so neither can stand in for the other. The chain an operation returns holds the
// operation's codes (0x0295xxxx): the few classes a host acts on, 401 and 403 alike,
// 409 split by the server's reason. A retry filter receives instead a status error
// made for it alone (0x0247xxxx): one code and one message per status, so that a
// filter can tell any two statuses apart.
#include "rest/http_status_messages.h"

#include <cstdint>
#include <string>
#include <vector>

#include "account_server/error_codes.h"
#include "errors/format_template.h"
#include "errors/make_error.h"
#include "errors/utf.h"
#include "rest/redactor.h"
#include "rest/request_execution.h"
#include "sites.h"

namespace AccountServer {
namespace {

// The operation's codes; a status not listed gives kHttpRequestFailed.
struct OperationEntry {
  uint16_t status;
  const char* reason;  // the server's reason (GetErrorReason) it needs, null for any
  uint32_t code;
};

constexpr OperationEntry kOperationTable[] = {
    {400, nullptr, ErrorCodes::kBadRequest},
    {401, nullptr, ErrorCodes::kAccessDeniedStatus},
    {403, nullptr, ErrorCodes::kAccessDeniedStatus},
    {404, nullptr, ErrorCodes::kNotFoundStatus},
    {409, "ReasonClientAlreadyRegistered", ErrorCodes::kClientAlreadyRegistered},
    {502, nullptr, ErrorCodes::kServerUnavailable},
};

// The retry filter's codes and messages; a status not listed gives kStatusOther.
struct FilterEntry {
  uint16_t status;
  uint32_t code;
  const char16_t* message;
};

constexpr FilterEntry kFilterTable[] = {
    {400, ErrorCodes::kStatusBadRequest,
     u"400 - Bad Request: Some content in the request was invalid"},
    {401, ErrorCodes::kStatusUnauthorized,
     u"401 - Unauthorized: User must authenticate before making a request"},
    {403, ErrorCodes::kStatusForbidden,
     u"403 - Forbidden: Policy does not allow current user to do this operation"},
    {404, ErrorCodes::kStatusNotFound,
     u"404 - Not Found: The requested resource could not be found"},
    {405, ErrorCodes::kStatusMethodNotAllowed,
     u"405 - Method Not Allowed: Method is not valid for this endpoint"},
    // Named for what it is, with the code it always had.
    {407, ErrorCodes::kStatusOther,
     u"407 - Proxy Authentication Required: The proxy between the client and the server "
     u"requires authentication"},
    {409, ErrorCodes::kStatusConflict,
     u"409 - Conflict: This operation conflicted with another operation on this resource"},
    {413, ErrorCodes::kStatusPayloadTooLarge,
     u"413 - Request Entity Too Large: The request is larger than the server is willing or able "
     u"to process"},
    {415, ErrorCodes::kStatusUnsupportedMediaType,
     u"415 - Unsupported Media Type: The request entity has a media type which the server or "
     u"resource does not support"},
    {429, ErrorCodes::kStatusTooManyRequests,
     u"429 - Too Many Requests: Too many requests were sent in a given amount of time."},
    {500, ErrorCodes::kStatusInternalServerError, u"500 - Internal Server Error"},
    {502, ErrorCodes::kStatusBadGateway, u"502 - Bad Gateway"},
    {503, ErrorCodes::kStatusServiceUnavailable,
     u"503 - Service Unavailable: This is mostly caused by service configuration errors which "
     u"prevents the service from successful start up"},
    {504, ErrorCodes::kStatusGatewayTimeout, u"504 - Gateway Timeout"},
};

const char16_t kStatusErrorTemplate[] =
    u"HTTP request failure for URL \"{0}\".\n Server response code: \"{1}\".\n Server response "
    u"message: {2}";

const FilterEntry* FindStatus(uint16_t status) {
  for (const FilterEntry& entry : kFilterTable) {
    if (entry.status == status) return &entry;
  }
  return nullptr;
}

}  // namespace

uint32_t OperationStatusCode(uint16_t status, const Http::Response& response) {
  for (const OperationEntry& entry : kOperationTable) {
    if (entry.status != status) continue;
    if (entry.reason == nullptr || GetErrorReason(&response) == entry.reason) return entry.code;
  }
  return ErrorCodes::kHttpRequestFailed;
}

uint32_t HttpStatusErrorCode(uint16_t status) {
  const FilterEntry* entry = FindStatus(status);
  return entry == nullptr ? ErrorCodes::kStatusOther : entry->code;
}

std::u16string HttpStatusMessage(uint16_t status) {
  const FilterEntry* entry = FindStatus(status);
  if (entry != nullptr) return entry->message;
  return Common::FormatTemplate(
      std::u16string(u"{0} - Unknown HTTP Error"),
      Common::Utf8ToUtf16(std::to_string(static_cast<unsigned long long>(status))));
}

Common::Error MakeHttpStatusError(const std::string& url, const Http::Response& response) {
  const uint16_t status = response.GetStatusCode();
  const std::string uri = RedactionScope::Current().Redact(url);
  const std::u16string message = Common::FormatTemplate(
      std::u16string(kStatusErrorTemplate),
      std::vector<std::u16string>{Common::Utf8ToUtf16(uri), HttpStatusMessage(status),
                                  Common::Utf8ToUtf16(FormatResponse(response))});
  return Common::MakeError(Sites::kStatusError, HttpStatusErrorCode(status), message, uri.c_str(),
                           status);
}

}  // namespace AccountServer
