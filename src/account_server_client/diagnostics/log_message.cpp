// LogMessage: forwards to Logging_LogWithTag with the library's module name.
#include "diagnostics/log_message.h"

#include <cstdarg>

namespace Common {

void LogMessage(Logging_LineTag tag, int32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Logging_LogWithTag(kLogModuleName, level, tag, format, args);
  va_end(args);
}

}  // namespace Common
