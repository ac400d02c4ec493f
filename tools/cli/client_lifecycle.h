// The library's client for the length of one sub-command: Initialize and Run on
// start, Stop and Uninitialize at the end, each error handle owned by a holder.
#ifndef TOOLS_CLI_CLIENT_LIFECYCLE_H
#define TOOLS_CLI_CLIENT_LIFECYCLE_H

#include <memory>

#include "account_server/client.h"

namespace Cli {

struct ErrorHandleDeleter {
  void operator()(AccountServer_Error* error) const { AccountServer_DeleteError(error); }
};
// Null for success.
using ErrorHandle = std::unique_ptr<AccountServer_Error, ErrorHandleDeleter>;

class ClientLifecycle {
 public:
  // Initializes the library's client with settings.
  explicit ClientLifecycle(const Http::Client::Settings& settings);
  // Stops the client if it was run and not stopped, then uninitializes it.
  ~ClientLifecycle();
  ClientLifecycle(const ClientLifecycle&) = delete;
  ClientLifecycle& operator=(const ClientLifecycle&) = delete;

  ErrorHandle Run();
  ErrorHandle Stop();

 private:
  bool running_ = false;
};

}  // namespace Cli

#endif  // TOOLS_CLI_CLIENT_LIFECYCLE_H
