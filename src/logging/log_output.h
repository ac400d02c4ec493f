// Where lines and trace events go: the sink when one is set, otherwise standard
// error or the ASC_LOG_FILE file, each line written with one write.
#ifndef LOGGING_LOG_OUTPUT_H
#define LOGGING_LOG_OUTPUT_H

#include <cstdint>

#include "logging/logging.h"

namespace Logging {

// False when a line of this level would be neither captured nor written, so that
// it need not be formatted.
bool WantsLine(int32_t level);

void DeliverLine(const Logging_Line& line);
void DeliverTrace(const Logging_TraceEvent& event);

}  // namespace Logging

#endif  // LOGGING_LOG_OUTPUT_H
