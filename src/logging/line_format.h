// The text of written lines: "time module level place text" for log lines,
// "time trace level category/code context text" for trace events.
#ifndef LOGGING_LINE_FORMAT_H
#define LOGGING_LINE_FORMAT_H

#include <string>

#include "logging/logging.h"

namespace Logging {

// UTC with milliseconds, e.g. 2024-05-01T12:00:00.123Z.
std::string TimeStamp();

// The line without time stamp and without line feed.
std::string FormatLogLine(const Logging_Line& line);
std::string FormatTraceEvent(const Logging_TraceEvent& event);

}  // namespace Logging

#endif  // LOGGING_LINE_FORMAT_H
