// The named codes of account_server/error_codes.h are the only copy the library raises
// from, so their values are what goes into every host's error bytes: they are pinned
// here, and each status maps to its named code.
#include "account_server/error_codes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "rest/http_status_messages.h"

namespace {

namespace Codes = AccountServer::ErrorCodes;

// Values hosts were built against: changing one breaks their retry filters.
static_assert(Codes::kHttpRequestFailed == 0x02950001);
static_assert(Codes::kBadRequest == 0x02950002);
static_assert(Codes::kNotInitialized == 0x02950003);
static_assert(Codes::kServerUnavailable == 0x02950004);
static_assert(Codes::kAccessDeniedStatus == 0x02950015);
static_assert(Codes::kNoResponse == 0x0295002B);
static_assert(Codes::kInvalidScope == 0x0295002C);
static_assert(Codes::kClientAlreadyRegistered == 0x0295002D);
static_assert(Codes::kNotFoundStatus == 0x0295002E);
static_assert(Codes::kUnreadableHttpError == 0x02950030);
static_assert(Codes::kBaseUrlHasUserInfo == 0x02950031);
static_assert(Codes::kEmptyId == 0x02950032);
static_assert(Codes::kMalformedBaseUrl == 0x02950033);
static_assert(Codes::kResponseNotJson == 0x02900001);
static_assert(Codes::kNotFoundOrUnexpected == 0x00040011);
static_assert(Codes::kAccessDenied == 0x00040014);
static_assert(Codes::kOutOfMemory == 0x0000FFF2);

struct StatusCase {
  uint16_t status;
  uint32_t code;
};

constexpr StatusCase kStatusCases[] = {
    {400, Codes::kStatusBadRequest},
    {401, Codes::kStatusUnauthorized},
    {403, Codes::kStatusForbidden},
    {404, Codes::kStatusNotFound},
    {405, Codes::kStatusMethodNotAllowed},
    {409, Codes::kStatusConflict},
    {413, Codes::kStatusPayloadTooLarge},
    {415, Codes::kStatusUnsupportedMediaType},
    {429, Codes::kStatusTooManyRequests},
    {500, Codes::kStatusInternalServerError},
    {502, Codes::kStatusBadGateway},
    {503, Codes::kStatusServiceUnavailable},
    {504, Codes::kStatusGatewayTimeout},
    {300, Codes::kStatusOther},
    {418, Codes::kStatusOther},
    {501, Codes::kStatusOther},
};

TEST(PublicErrorCodes, StatusErrorCodesAreTheLibrarys) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(AccountServer::HttpStatusErrorCode(c.status), c.code) << "status " << c.status;
  }
}

}  // namespace
