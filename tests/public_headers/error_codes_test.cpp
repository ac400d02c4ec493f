// The named codes of account_server/error_codes.h are the codes the library raises: a
// host's retry filter that tests a name must see that code in the chain.
#include "account_server/error_codes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "api/base_url_check.h"
#include "api/global_instance.h"
#include "errors/record_layout.h"
#include "http_objects/http_error_import.h"
#include "rest/error_codes.h"
#include "rest/http_status_messages.h"
#include "rest/json_glue.h"

namespace {

namespace Codes = AccountServer::ErrorCodes;

static_assert(Codes::kHttpRequestFailed == AccountServer::kHttpRequestFailedCode);
static_assert(Codes::kBadRequest == AccountServer::kBadRequestCode);
static_assert(Codes::kNotInitialized == AccountServer::kNotInitializedCode);
static_assert(Codes::kServerUnavailable == AccountServer::kServerUnavailableCode);
static_assert(Codes::kAccessDeniedStatus == AccountServer::kAccessDeniedStatusCode);
static_assert(Codes::kNoResponse == AccountServer::kNoResponseCode);
static_assert(Codes::kInvalidScope == AccountServer::kInvalidScopeCode);
static_assert(Codes::kClientAlreadyRegistered == AccountServer::kClientAlreadyRegisteredCode);
static_assert(Codes::kNotFoundStatus == AccountServer::kNotFoundStatusCode);
static_assert(Codes::kUnreadableHttpError == Common::kUnreadableHttpErrorCode);
static_assert(Codes::kBaseUrlHasUserInfo == AccountServer::kUserInfoInBaseUrlCode);
static_assert(Codes::kResponseNotJson == RestApi::kResponseNotJsonCode);
static_assert(Codes::kNotFoundOrUnexpected == AccountServer::kNotFoundOrUnexpectedCode);
static_assert(Codes::kAccessDenied == AccountServer::kAccessDeniedCode);
static_assert(Codes::kOutOfMemory == Common::kOutOfMemoryCode);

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
