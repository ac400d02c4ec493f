// Raising sites and error codes of the account server REST client. All its sites
// belong to the rest_api_impl family: the low half of a site code is the family's
// base plus the source line.
#ifndef ACCOUNT_SERVER_CLIENT_REST_REST_API_SITES_H
#define ACCOUNT_SERVER_CLIENT_REST_REST_API_SITES_H

#include <cstdint>

#include "account_server/error.h"
#include "errors/line_tag.h"

namespace AccountServer {

// Line 96 of the family has the low half 0x9CD9ED8C.
constexpr uint32_t kRestApiSiteBase = 0x9CD9ED8C - 96;

constexpr Common::LineTag RestApiLineTag(const char* function, int32_t line) {
  return Common::MakeLineTag(Common::Site::kRestApiImplHigh,
                             kRestApiSiteBase + static_cast<uint32_t>(line),
                             Common::Site::kRestApiImplFile, function, line);
}

// The REST client's error codes are the public ones (account_server/error_codes.h).
// ErrorCodes::kNotFoundOrUnexpected: not found, or an answer that is not as expected
// (a member that is not text, a root or "data" that is not an object, a wrong agent
// type or storage capability). Answers that are not as expected are plain records at
// these sites of the family:
//   GetTenantInfo 371, GetAgentInfo 393, GetStorageInfo 405, GetClientSecret 415
//   (a member read as text holds a number, an array or an object; the root, or the
//   agent's "data" when present and not null, is not an object),
//   RegisterAuthClient 282 and GetClientToken 347 (a member that must be a string is
//   missing or is not one; the root is not an object).

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_REST_API_SITES_H
