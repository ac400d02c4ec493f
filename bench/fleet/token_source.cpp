// Token requests through AccountServer_Client_GetClientToken.
#include "token_source.h"

#include "account_server/client.h"

namespace Bench {

TokenSource::TokenSource(const AgentOptions& options, RetryMode& mode)
    : options_(options), mode_(mode), token_(options.token) {}

bool TokenSource::Refresh() {
  if (!FromProvider()) return false;
  AccountServer_ClientTokenParams params;
  params.baseUrl = options_.idp;
  params.clientId = options_.client_id;
  params.clientSecret = options_.client_secret;
  CallRetries retries;
  params.retry = MakeCallPolicy(mode_, {options_.attempts, options_.pause}, retries);
  std::string token;
  AccountServer_Error* error = AccountServer_Client_GetClientToken(&params, &token);
  if (error != nullptr) {
    AccountServer_DeleteError(error);
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  token_ = std::move(token);
  return true;
}

std::string TokenSource::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return token_;
}

}  // namespace Bench
