// A small host program: reads one tenant from an account server through the
// installed library and prints it, or prints the decoded error chain. It retries when
// the server is unavailable or busy, and takes the library's log lines through
// liblogging's sink to print them with its own name.
//
//   tenant-example BASE_URL TENANT_ID   (the access token comes from ASC_ACCESS_TOKEN)
//   tenant-example --version            the library version of the headers
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server/error_codes.h"
#include "account_server/error_decoder.h"
#include "account_server/logging/logging.h"
#include "account_server/version.h"

namespace {

namespace Codes = AccountServer::ErrorCodes;

bool ShouldRetry(const Common::Error& error) {
  const uint32_t code = error.GetCode();
  return code == Codes::kStatusServiceUnavailable || code == Codes::kStatusTooManyRequests ||
         error.FindCode(Codes::kServerUnavailable).IsFailure();
}

void PrintLogLine(void* /*context*/, const Logging_Line* line) {
  std::fprintf(stderr, "tenant-example: log %d %s\n", line->level, line->text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", ACCOUNT_SERVER_CLIENT_VERSION_STRING);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BASE_URL TENANT_ID\n", argv[0]);
    return 2;
  }
  const char* token = std::getenv("ASC_ACCESS_TOKEN");
  const Logging_Sink sink{nullptr, PrintLogLine, nullptr};
  Logging_SetSink(&sink);

  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_DeleteError(AccountServer_Client_Run());

  AccountServer_InfoQuery query;
  query.baseUrl = argv[1];
  query.id = argv[2];
  query.accessToken = token != nullptr ? token : "";
  query.retry.attempts = 3;
  query.retry.delaySeconds = 1;
  query.retry.shouldRetry = ShouldRetry;
  AccountServer_TenantInfo tenant;
  AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &tenant);

  int status = 0;
  if (error == nullptr) {
    std::printf("tenant %s: name=%s parent=%s\n", argv[2], tenant.name.c_str(),
                tenant.parentId.c_str());
  } else {
    std::fprintf(stderr, "%s",
                 AccountServer::FormatDecodedError(AccountServer::DecodeError(error)).c_str());
    AccountServer_DeleteError(error);
    status = 1;
  }
  AccountServer_DeleteError(AccountServer_Client_Stop());
  AccountServer_Client_Uninitialize();
  Logging_SetSink(nullptr);
  return status;
}
