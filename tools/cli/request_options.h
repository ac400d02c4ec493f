// The options shared by several sub-commands, read into the library's records: the
// HTTP client settings, the retry policy and the base URL.
#ifndef TOOLS_CLI_REQUEST_OPTIONS_H
#define TOOLS_CLI_REQUEST_OPTIONS_H

#include <string>

#include "account_server/http_settings.h"
#include "account_server/retry.h"
#include "command_line.h"

namespace Cli {

// --ca-file, --cert, --key, --insecure, --timeout, --connect-timeout, --user-agent, and the
// proxy for the base URL (proxy_choice.h).
Http::Client::Settings ReadHttpSettings(const Invocation& invocation);

// --retries N (N further attempts), --retry-delay S, --retry-all. The policy is
// enabled when N is above 0.
Common::Retry ReadRetry(const Invocation& invocation);

// --user-agent, else the program's name and version ("account-server-client/1.0.0").
std::string ReadUserAgent(const Invocation& invocation);

// --base-url or ASC_BASE_URL; a UsageError when neither is set.
std::string ReadBaseUrl(const Invocation& invocation);

// A whole number from 0 to limit; a UsageError naming the option otherwise.
uint32_t ReadCount(const Invocation& invocation, const std::string& option, uint32_t limit);

}  // namespace Cli

#endif  // TOOLS_CLI_REQUEST_OPTIONS_H
