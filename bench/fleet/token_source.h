// The bearer token of the fleet agent's calls: a fixed one, or one from the identity
// provider (client credentials), got at the start and, when asked, again on a schedule.
#ifndef BENCH_FLEET_TOKEN_SOURCE_H
#define BENCH_FLEET_TOKEN_SOURCE_H

#include <mutex>
#include <string>

#include "agent_options.h"
#include "retry_modes.h"

namespace Bench {

class TokenSource {
 public:
  TokenSource(const AgentOptions& options, RetryMode& mode);

  // Gets a new token from the identity provider (with the agent's retry rule); keeps the
  // one it has when that fails. False on failure, or with a fixed token.
  bool Refresh();
  // The token now; empty before the first Refresh succeeded.
  std::string Current() const;
  bool FromProvider() const { return !options_.client_id.empty(); }

 private:
  const AgentOptions& options_;
  RetryMode& mode_;
  mutable std::mutex mutex_;
  std::string token_;
};

}  // namespace Bench

#endif  // BENCH_FLEET_TOKEN_SOURCE_H
