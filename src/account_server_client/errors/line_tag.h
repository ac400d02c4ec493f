// Raising sites. A site code's high half is fixed per source file family, its low
// half is the family's base plus the line; the records name the family's path.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_LINE_TAG_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_LINE_TAG_H

#include <cstdint>

#include "account_server/error.h"

namespace Common {

constexpr uint64_t MakeSiteCode(uint32_t high, uint32_t low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

constexpr LineTag MakeLineTag(uint32_t high, uint32_t low, const char* file, const char* function,
                              int32_t line) {
  return LineTag{MakeSiteCode(high, low), file, function, line};
}

// The source file families that raise errors, as their records name them.
namespace Site {
constexpr const char* kApiFile = "enterprise/common/account_server/dll/api";
constexpr uint32_t kApiHigh = 0xD48EC087;
constexpr const char* kRestApiImplFile = "enterprise/common/account_server/rest_api_impl";
constexpr uint32_t kRestApiImplHigh = 0x6D1E8D88;
constexpr const char* kHttpFormatFile = "enterprise/rest_api/common/impl/http_format";
constexpr uint32_t kHttpFormatHigh = 0x14BA59A6;
constexpr const char* kBodyFile = "ext/include/http/utility/body";
constexpr uint32_t kBodyHigh = 0x2F96D731;
// Assertion sources (no error records, only assertion texts).
constexpr const char* kEventFile = "core/common/unix/event_unix";
constexpr const char* kMutexFile = "core/common/unix/mutex_unix";
// The byte buffer's one check, as its assertion text names it.
constexpr const char* kDynamicBufferFile = "core/common/dynamic_buffer.cpp";
constexpr int kDynamicBufferWriteLine = 42;
}  // namespace Site

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_LINE_TAG_H
