// The readable error chain on standard error.
#include "error_report.h"

#include <cstdio>

#include "account_server/error_decoder.h"

namespace Cli {

void ReportError(const std::string& what, const AccountServer_Error& error) {
  const std::string chain = AccountServer::FormatDecodedError(AccountServer::DecodeError(&error));
  std::fprintf(stderr, "account-server-client: %s failed\n%s", what.c_str(), chain.c_str());
  std::fflush(stderr);
}

}  // namespace Cli
