// The one HTTP client instance of the process and the error of its absence.
#ifndef ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H
#define ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H

#include <cstdint>

#include "account_server/error.h"
#include "errors/line_tag.h"
#include "http_objects/client_instance.h"

namespace AccountServer {

// Null before Initialize and after Uninitialize. Read without a lock: the host
// serializes Initialize and Uninitialize with every other call.
Http::Client::Instance* GlobalInstance();

// Low halves of the api family's sites are this base plus the line.
constexpr uint32_t kApiSiteBase = 0x82375702 - 89;

constexpr Common::LineTag ApiLineTag(const char* function, int32_t line) {
  return Common::MakeLineTag(Common::Site::kApiHigh, kApiSiteBase + line, Common::Site::kApiFile,
                             function, line);
}

// "Not initialized." raised at tag.
Common::Error NotInitialized(const Common::LineTag& tag);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H
