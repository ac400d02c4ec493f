// The log lines' default for a C host: nothing below warnings, unless ASC_LOG_LEVEL
// or asc_set_log_level says otherwise.
#ifndef SRC_C_CLIENT_LOG_SINK_H
#define SRC_C_CLIENT_LOG_SINK_H

namespace AscC {

// Makes ASC_LOG_WARNING liblogging's default level; asc_initialize calls it, before
// any call can write a line.
void UseQuietDefaultLevel();

}  // namespace AscC

#endif  // SRC_C_CLIENT_LOG_SINK_H
