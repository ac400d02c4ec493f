// The hints a failure's line may end with: what to check, where the chain shows a
// likely mistake of the caller's (a base URL with the library's own path, a server
// that is not running, a CA the program was not given).
#ifndef TOOLS_CLI_FAILURE_HINT_H
#define TOOLS_CLI_FAILURE_HINT_H

#include <string>

#include "failure_summary.h"

namespace Cli {

enum class Hint {
  kNone,
  kBaseUrlPath,    // a 404: the base URL may end in the path the library appends
  kServerRunning,  // the connection was refused
  kProxyRunning,   // the proxy's connection was refused
  kCaFile,         // the peer's certificate could not be verified
};

// The hint's words for subject, or "" where it does not apply to subject (a base
// URL without such a path, a --ca-file that was given).
std::string HintText(Hint hint, const FailureSubject& subject);

}  // namespace Cli

#endif  // TOOLS_CLI_FAILURE_HINT_H
