/// \file
/// \brief Common::Retry: the host's retry policy for one operation.
///
/// The policy is a member of an operation's argument record and is read during that
/// call only. Its filter runs on the thread of the operation, between attempts;
/// operations on several threads that share a filter call it concurrently.
#ifndef ACCOUNT_SERVER_RETRY_H
#define ACCOUNT_SERVER_RETRY_H

#include <cstdint>
#include <functional>

#include "account_server/error.h"

/// Types shared by the library and its hosts: the error value and the retry policy.
namespace Common {

/// The host's retry policy for one operation.
struct Retry {
  /// Whether the operation uses the retry loop at all. Only the token request looks
  /// at it (it sends once when this is false); the info queries always use the loop.
  bool enabled = false;
  /// Total number of exchanges, the first included; 1 or less means one exchange.
  int32_t attempts = 1;
  /// Pause before each further attempt, in whole seconds. AccountServer_Client_Stop()
  /// and AccountServer_Client_Uninitialize() end every call's pause (its later
  /// attempts then fail at once); AccountServer_Client_Run() makes pauses last again.
  uint32_t delaySeconds = 0;
  /// Decides whether a failure is retried: true retries while attempts remain (it is
  /// asked after every failed attempt, the last one too). For a failure that came with
  /// a response it receives a status error (codes 0x0247xxxx) built from that response;
  /// for any other it receives the operation's failure (for instance 0x02950004 caused
  /// by libhttp's failure, or 0x0295002B). The filter may copy and keep the error. An
  /// exception it throws ends the operation and passes to the operation's caller. When
  /// empty, only failures whose chain holds 0x02950004 (server unreachable or 502 Bad
  /// Gateway) are retried.
  std::function<bool(const Error&)> shouldRetry;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_RETRY_H
