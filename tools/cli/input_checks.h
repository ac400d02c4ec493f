// Checks of command-line values that must hold before anything is sent: URLs, files
// and secrets. Each throws UsageError with a message that never repeats a secret.
#ifndef TOOLS_CLI_INPUT_CHECKS_H
#define TOOLS_CLI_INPUT_CHECKS_H

#include <string>

namespace Cli {

// An http or https URL with a host (a name, IPv4 or a bracketed IPv6 literal), an
// optional port and path, and no user information, query or fragment. what names
// the source ("--base-url", "--proxy"); the URL itself is not repeated, since a
// refused one may hold a password.
void CheckHttpUrl(const std::string& what, const std::string& url);

// path names an existing file that is not a directory and can be read.
void CheckReadableFile(const std::string& option, const std::string& path);

// A secret goes into one header or form field: CR, LF and NUL are refused.
void CheckSecretText(const std::string& source, const std::string& secret);

}  // namespace Cli

#endif  // TOOLS_CLI_INPUT_CHECKS_H
