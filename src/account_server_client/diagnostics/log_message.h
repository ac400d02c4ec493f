// LogMessage: one tagged, formatted log line of this library through liblogging.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOG_MESSAGE_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOG_MESSAGE_H

#include <cstdint>

#include "logging/logging.h"

namespace Common {

// The module name every log line of this library carries.
constexpr const char kLogModuleName[] = "account_server_client";

// Levels this library writes.
constexpr int32_t kLogLevelProgress = 2;
constexpr int32_t kLogLevelFailure = 4;

// Writes format and its arguments (printf style) at level, tagged with tag
// (Logging_BuildLineTag).
void LogMessage(Logging_LineTag tag, int32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace Common

// Callable unqualified from every namespace of the library.
using Common::LogMessage;

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_LOG_MESSAGE_H
