// Mapping of --verbose and --quiet onto ASC_LOG_LEVEL.
#include "log_level.h"

#include <cstdlib>

namespace Cli {
namespace {

constexpr const char* kVariable = "ASC_LOG_LEVEL";
constexpr const char* kEveryLine = "0";
// Above the library's final-failure lines (4); failed internal checks (5) still show.
constexpr const char* kDefaultLevel = "5";
constexpr const char* kNoLine = "1000";

}  // namespace

void ApplyLogLevel(const Invocation& invocation) {
  if (invocation.Has("--verbose")) {
    setenv(kVariable, kEveryLine, 1);
  } else if (invocation.Has("--quiet")) {
    setenv(kVariable, kNoLine, 1);
  } else {
    setenv(kVariable, kDefaultLevel, 0);
  }
}

}  // namespace Cli
