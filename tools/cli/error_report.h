// Writes an exported error handle's chain, decoded from its serialized bytes, to
// standard error in readable form.
#ifndef TOOLS_CLI_ERROR_REPORT_H
#define TOOLS_CLI_ERROR_REPORT_H

#include <string>

#include "account_server/client.h"

namespace Cli {

// what names the step that failed ("tenant", "starting the client", ...).
void ReportError(const std::string& what, const AccountServer_Error& error);

}  // namespace Cli

#endif  // TOOLS_CLI_ERROR_REPORT_H
