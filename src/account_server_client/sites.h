// These are values of the serialized error format, of log lines and of assertion texts,
// not lines of this repository: never renumber them. Moving or editing a source file
// changes none of them; a new site gets a new constant.
#ifndef ACCOUNT_SERVER_CLIENT_SITES_H
#define ACCOUNT_SERVER_CLIENT_SITES_H

#include <cstdint>

#include "shared/site_tag.h"

namespace AccountServer {
namespace Sites {

// The families: the file a record names, the high half of its site codes and the
// base its low halves count from (a known site's low half minus its line).
constexpr Common::SiteFamily kApi{0xD48EC087, 0x82375702 - 89,
                                  "enterprise/common/account_server/dll/api"};
constexpr Common::SiteFamily kRestApiImpl{0x6D1E8D88, 0x9CD9ED8C - 96,
                                          "enterprise/common/account_server/rest_api_impl"};
constexpr Common::SiteFamily kHttpFormat{0x14BA59A6, 0xB14F241F - 427,
                                         "enterprise/rest_api/common/impl/http_format"};
constexpr Common::SiteFamily kBody{0x2F96D731, 0x2B344799 - 69, "ext/include/http/utility/body"};
constexpr Common::SiteFamily kHttpErrorImport{0x5E1A7C43, 0x30A00146 - 327,
                                              "core/common/http_error_import"};

// api: the entry of each exported call that raises
constexpr Common::LineTag kRunEntry = Common::SiteTag(kApi, "AccountServer_Client_Run", 89);
constexpr Common::LineTag kStopEntry = Common::SiteTag(kApi, "AccountServer_Client_Stop", 96);
constexpr Common::LineTag kTenantEntry =
    Common::SiteTag(kApi, "AccountServer_Client_GetTenantInfo", 120);
constexpr Common::LineTag kAgentEntry =
    Common::SiteTag(kApi, "AccountServer_Client_GetAgentInfo", 130);
constexpr Common::LineTag kStorageEntry =
    Common::SiteTag(kApi, "AccountServer_Client_GetStorageInfo", 140);
constexpr Common::LineTag kSecretEntry =
    Common::SiteTag(kApi, "AccountServer_Client_GetClientSecret", 150);
constexpr Common::LineTag kRegisterEntry =
    Common::SiteTag(kApi, "AccountServer_Client_RegisterAuthClient", 160);
constexpr Common::LineTag kUnregisterEntry =
    Common::SiteTag(kApi, "AccountServer_Client_UnregisterAuthClient", 170);
constexpr Common::LineTag kTokenEntry =
    Common::SiteTag(kApi, "AccountServer_Client_GetClientToken", 180);

// rest_api_impl
constexpr Common::LineTag kAccessDeniedCause = Common::SiteTag(kRestApiImpl, "CheckHttpError", 96);
constexpr Common::LineTag kStatusError = Common::SiteTag(kRestApiImpl, "SendWithRetries", 164);
constexpr Common::LineTag kStorageCapabilityMissing =
    Common::SiteTag(kRestApiImpl, "CheckStorageCapabilities", 201);
constexpr Common::LineTag kInfoRequest = Common::SiteTag(kRestApiImpl, "GetInfoJson", 224);
constexpr Common::LineTag kInfoNotFound = Common::SiteTag(kRestApiImpl, "GetInfoJson", 227);
constexpr Common::LineTag kRegisterRequest =
    Common::SiteTag(kRestApiImpl, "RegisterAuthClient", 270);
constexpr Common::LineTag kRegisterAnswer =
    Common::SiteTag(kRestApiImpl, "RegisterAuthClient", 282);
constexpr Common::LineTag kUnregisterRequest =
    Common::SiteTag(kRestApiImpl, "UnregisterAuthClient", 298);
constexpr Common::LineTag kTokenSingleExchange =
    Common::SiteTag(kRestApiImpl, "GetClientToken", 328);
constexpr Common::LineTag kTokenRetryLoop = Common::SiteTag(kRestApiImpl, "GetClientToken", 330);
constexpr Common::LineTag kTokenInvalidScope = Common::SiteTag(kRestApiImpl, "GetClientToken", 339);
// The *Answer sites raise a plain kNotFoundOrUnexpected record for an answer that is
// not as expected: a member that must be text is missing or is not (a number, an array,
// an object), or the root (for an agent also its "data", when present and not null) is
// not an object.
constexpr Common::LineTag kTokenAnswer = Common::SiteTag(kRestApiImpl, "GetClientToken", 347);
constexpr Common::LineTag kTenantAnswer = Common::SiteTag(kRestApiImpl, "GetTenantInfo", 371);
constexpr Common::LineTag kAgentNotAnAgent = Common::SiteTag(kRestApiImpl, "GetAgentInfo", 391);
constexpr Common::LineTag kAgentAnswer = Common::SiteTag(kRestApiImpl, "GetAgentInfo", 393);
constexpr Common::LineTag kStorageAnswer = Common::SiteTag(kRestApiImpl, "GetStorageInfo", 405);
constexpr Common::LineTag kSecretAnswer = Common::SiteTag(kRestApiImpl, "GetClientSecret", 415);

// http_format
constexpr Common::LineTag kResponseNotJson = Common::SiteTag(kHttpFormat, "ParseJson", 427);

// body
constexpr Common::LineTag kWriteCancelled = Common::SiteTag(kBody, "Cancel", 69);

// http_error_import
constexpr Common::LineTag kUnreadableHttpError =
    Common::SiteTag(kHttpErrorImport, "ImportHttpError", 327);

// Log lines: the place each names, without a site code.
struct LogPlace {
  const char* file;
  const char* function;
  int32_t line;
};

// The retry loop names itself by its full signature, in the rest_api_impl family.
constexpr const char kSendWithRetriesSignature[] =
    "Common::Error AccountServer::SendWithRetries(const Common::LineTag&, const std::string&, "
    "Http::Client::RequestSession&, Http::Request&, const Common::Retry&, "
    "std::unique_ptr<Http::Response>&)";
constexpr LogPlace kRetriesExhaustedLog{kRestApiImpl.file, kSendWithRetriesSignature, 178};
constexpr LogPlace kRetryScheduledLog{kRestApiImpl.file, kSendWithRetriesSignature, 186};
constexpr LogPlace kRetryingLog{kRestApiImpl.file, kSendWithRetriesSignature, 190};

// Assertion texts: the file and line each names, without a site code.
struct AssertionPlace {
  const char* file;
  int line;
};

constexpr const char kEventFile[] = "core/common/unix/event_unix";
constexpr AssertionPlace kEventCondWaitFailed{kEventFile, 103};
constexpr AssertionPlace kEventDestroyedWhileWaited{kEventFile, 191};
constexpr AssertionPlace kEventNullWaiter{kEventFile, 213};
constexpr AssertionPlace kEventInfiniteWaitFailed{kEventFile, 273};
constexpr AssertionPlace kMutexUnlockFailed{"core/common/unix/mutex_unix", 51};
constexpr AssertionPlace kBufferWriteOutOfRange{"core/common/dynamic_buffer.cpp", 42};

}  // namespace Sites
}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_SITES_H
