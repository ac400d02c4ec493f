// Mapping of --verbose and --quiet onto ASC_LOG_LEVEL and ASC_HTTP_TRACE.
#include "verbosity.h"

#include <cstdlib>

namespace Cli {
namespace {

constexpr const char* kLogLevel = "ASC_LOG_LEVEL";
constexpr const char* kEveryLine = "0";
// Above the library's final-failure lines (4); failed internal checks (5) still show.
constexpr const char* kDefaultLevel = "5";
constexpr const char* kNoLine = "1000";
constexpr const char* kWireTrace = "ASC_HTTP_TRACE";

}  // namespace

void ApplyVerbosity(const Invocation& invocation) {
  if (invocation.Has("--verbose")) {
    setenv(kLogLevel, kEveryLine, 1);
    setenv(kWireTrace, "1", 1);
  } else if (invocation.Has("--quiet")) {
    setenv(kLogLevel, kNoLine, 1);
    unsetenv(kWireTrace);
  } else {
    setenv(kLogLevel, kDefaultLevel, 0);
  }
}

}  // namespace Cli
