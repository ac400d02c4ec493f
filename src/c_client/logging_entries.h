// liblogging's functions as this library calls them: found at run time in the
// liblogging that libaccount_server_client.so.1 loaded. Linked directly, this library
// would need a run path into the library's private directory, and could meet a host's
// own liblogging of the same name.
#ifndef SRC_C_CLIENT_LOGGING_ENTRIES_H
#define SRC_C_CLIENT_LOGGING_ENTRIES_H

#include "logging/logging.h"

namespace AscC {

struct LoggingEntries {
  decltype(&Logging_SetSink) setSink = nullptr;
  decltype(&Logging_SetLevel) setLevel = nullptr;
  decltype(&Logging_SetDefaultLevel) setDefaultLevel = nullptr;
  decltype(&Logging_GetLevel) getLevel = nullptr;

  bool Complete() const {
    return setSink != nullptr && setLevel != nullptr && setDefaultLevel != nullptr &&
           getLevel != nullptr;
  }
};

// Found once; all null when any cannot be found (then lines keep their destination).
const LoggingEntries& Logging();

}  // namespace AscC

#endif  // SRC_C_CLIENT_LOGGING_ENTRIES_H
