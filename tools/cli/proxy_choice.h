// The proxy of a run: --proxy, else (unless --noproxy) the one the environment names
// for the base URL, as curl chooses it; its credentials from --proxy-user-file or
// ASC_PROXY_USER when given, never from the command line.
#ifndef TOOLS_CLI_PROXY_CHOICE_H
#define TOOLS_CLI_PROXY_CHOICE_H

#include <string>

#include "command_line.h"

namespace Cli {

// The proxy URL for requests to baseUrl, "" for none. Throws UsageError for a proxy
// from the environment that holds a space or a control character, naming no value.
std::string ChooseProxy(const Invocation& invocation, const std::string& baseUrl);

// proxy with "user:password" as its user information, each part percent-encoded,
// in place of any it had.
std::string WithProxyCredentials(const std::string& proxy, const std::string& userPassword);

}  // namespace Cli

#endif  // TOOLS_CLI_PROXY_CHOICE_H
