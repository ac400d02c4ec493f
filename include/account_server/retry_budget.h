/// \file
/// \brief AccountServer::RetryBudget: a token bucket that bounds the retries of every call
/// that shares it, and AccountServer::MakeBudgetedRetryFilter(), the
/// Common::Retry::shouldRetry filter that spends from it.
///
/// Header-only and standard C++17. When a server fails or is overloaded, retries multiply
/// the load of every host that calls it, and can keep it down once the cause is gone.
/// A budget lets a retry go out only while the calls that share it have recently
/// succeeded often enough: each retry takes tokens from the bucket, each success the host
/// reports gives some back, and a retry that finds too few tokens is not made (the call
/// returns its failure). First attempts are never held back.
///
/// \par Use
/// Make one budget for the process (or one per server, or per part of the host: whatever
/// shares the object shares the budget), give every call's policy a filter made from it,
/// and report each successful call with RetryBudget::OnSuccess(). The library never calls
/// OnSuccess() itself: the filter only sees failures. docs/api-reference.md ("Retry
/// budgets") shows a wrapper that reports successes.
///
/// \par Numbers
/// The defaults are the AWS SDKs' retry quota (RetryBudgetSettings): 500 tokens, 5 a
/// retry, 10 a retry after a time-out, 1 back a success. Once the bucket is drained,
/// retries are at most one per five successes (one per ten after time-outs), so they add
/// at most 20 % to the load of a server that still answers (Finagle's budget is 20 % too),
/// and none to one that answers nothing. The capacity is the burst a budget allows before
/// that: 100 retries, or 50 after time-outs, enough to ride out a short outage of a busy
/// host without any retry held back. A host that makes only a few calls a minute would
/// spend that burst over many minutes; it should take a smaller one: RetryBudgetSettings{50, 10,
/// 10, 1} is close to gRPC's retry throttling (about five retries, then one per ten
/// successes).
///
/// \par What a retry costs
/// A failure whose chain holds libhttp's time-out (0x0310000A) costs timeoutRetryCost: the
/// server may still be working on the request its caller gave up, so a retry adds load
/// where it hurts most. A failure caused by the client being stopped (0x03100003, 0x03100004)
/// costs nothing: AccountServer_Client_Stop() ends every pause at once and the later
/// attempts fail without reaching the server, so a stop does not drain the budget. Any
/// other failure costs retryCost.
///
/// \par Asked after the last attempt too
/// The library asks the filter after every failed attempt, the last one too
/// (Common::Retry::shouldRetry), and the filter cannot tell which ask is the last. So a call
/// that fails all of its N attempts pays for N retries, not N - 1. The budget then errs
/// towards fewer retries; a policy with one attempt needs no budget filter at all.
///
/// \par Ownership and threads
/// A budget is shared through std::shared_ptr: every filter made from it holds a reference,
/// so the budget lives as long as the last policy that uses it. Its counter is one
/// std::atomic, so any number of filters (copies or not) and OnSuccess() calls may run on
/// any threads at once; the host's own filter is called on the operation's thread, as
/// Common::Retry says, and must be safe to call concurrently when calls on several threads
/// share it.
#ifndef ACCOUNT_SERVER_RETRY_BUDGET_H
#define ACCOUNT_SERVER_RETRY_BUDGET_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "account_server/error.h"
#include "account_server/error_codes.h"
#include "account_server/retry.h"

namespace AccountServer {

namespace Detail {
// libhttp's codes (docs/http-library.md) that set what a retry costs.
constexpr uint32_t kHttpTimedOut = 0x0310000A;
constexpr uint32_t kHttpNotRunning = 0x03100003;
constexpr uint32_t kHttpStopped = 0x03100004;
}  // namespace Detail

/// The numbers of a retry budget; the defaults are the AWS SDKs' retry quota. A cost of 0
/// makes those retries free (no budget for them); a cost above the capacity forbids them.
struct RetryBudgetSettings {
  uint32_t capacity = 500;         ///< tokens of a full bucket, which a new budget starts with
  uint32_t retryCost = 5;          ///< tokens a retry takes
  uint32_t timeoutRetryCost = 10;  ///< tokens a retry after a time-out (0x0310000A) takes
  uint32_t successRefill = 1;      ///< tokens each RetryBudget::OnSuccess() gives back
};

/// \brief A token bucket that bounds the retries of every call that shares it.
///
/// Safe to use from any number of threads at once (see the file's description); not
/// copyable, since a copy would split the budget: share it through std::shared_ptr.
class RetryBudget {
 public:
  /// A full bucket.
  /// \param settings the capacity and the costs
  explicit RetryBudget(const RetryBudgetSettings& settings = RetryBudgetSettings()) noexcept
      : settings_(settings), tokens_(settings.capacity) {}
  /// Not copyable: a copy would be a second budget.
  RetryBudget(const RetryBudget&) = delete;
  /// Not assignable.
  RetryBudget& operator=(const RetryBudget&) = delete;

  /// What retrying after failure costs: timeoutRetryCost after a time-out, nothing after
  /// the client was stopped, else retryCost.
  /// \param failure the failure the retry would follow
  /// \return the cost in tokens
  uint32_t CostOf(const Common::Error& failure) const noexcept {
    if (failure.FindCode(Detail::kHttpStopped).IsFailure() ||
        failure.FindCode(Detail::kHttpNotRunning).IsFailure()) {
      return 0;
    }
    if (failure.FindCode(Detail::kHttpTimedOut).IsFailure()) return settings_.timeoutRetryCost;
    return settings_.retryCost;
  }

  /// Takes the cost of a retry after failure when the bucket holds it; takes nothing
  /// otherwise.
  /// \param failure the failure the retry would follow
  /// \return true when the retry may go out
  bool TrySpend(const Common::Error& failure) noexcept {
    const uint32_t cost = CostOf(failure);
    uint32_t tokens = tokens_.load(std::memory_order_relaxed);
    // Lock-free: the exchange fails only when another thread changed the count.
    do {
      if (tokens < cost) return false;
    } while (!tokens_.compare_exchange_weak(tokens, tokens - cost, std::memory_order_relaxed));
    return true;
  }

  /// Reports a successful call: gives successRefill tokens back, up to the capacity. The
  /// library never calls it; the host does, after each call that succeeded.
  void OnSuccess() noexcept {
    uint32_t tokens = tokens_.load(std::memory_order_relaxed);
    uint32_t refilled = 0;
    do {
      // Full: no write, so that a healthy process's successes do not contend.
      if (tokens >= settings_.capacity) return;
      const uint32_t room = settings_.capacity - tokens;
      refilled =
          room < settings_.successRefill ? settings_.capacity : tokens + settings_.successRefill;
    } while (!tokens_.compare_exchange_weak(tokens, refilled, std::memory_order_relaxed));
  }

  /// The tokens in the bucket now (for a host's metrics; other threads may change it at
  /// once).
  /// \return the number of tokens
  uint32_t GetTokens() const noexcept { return tokens_.load(std::memory_order_relaxed); }

  /// The numbers the budget was made with.
  /// \return the settings
  const RetryBudgetSettings& GetSettings() const noexcept { return settings_; }

 private:
  const RetryBudgetSettings settings_;
  std::atomic<uint32_t> tokens_;
};

/// The library's own rule for a policy without a filter, as a filter sees the failures:
/// a chain that holds kServerUnavailable (0x02950004: the server could not be reached),
/// or the status error of a 502 answer (kStatusBadGateway), which the filter receives in
/// place of the operation's 0x02950004.
/// \param failure the failure the filter received
/// \return true when the library would retry it without a filter
inline bool IsRetriedByDefault(const Common::Error& failure) noexcept {
  return failure.GetCode() == ErrorCodes::kStatusBadGateway ||
         failure.FindCode(ErrorCodes::kServerUnavailable).IsFailure();
}

/// \brief Makes a Common::Retry::shouldRetry filter that retries what hostFilter says, as
/// long as budget holds the retry's cost.
///
/// hostFilter decides whether a failure is worth retrying; only then does the budget
/// decide whether there is room for it, so a failure it refuses costs nothing. Without
/// hostFilter, the library's own rule decides (IsRetriedByDefault()). An exception that
/// hostFilter throws passes through and costs nothing. Copies of the filter share the
/// budget.
/// \param budget the budget to spend from (not null); the filter keeps a reference to it
/// \param hostFilter the host's own filter, or empty for the library's rule
/// \return the filter for Common::Retry::shouldRetry
/// \throw std::invalid_argument when budget is null
inline std::function<bool(const Common::Error&)> MakeBudgetedRetryFilter(
    std::shared_ptr<RetryBudget> budget,
    std::function<bool(const Common::Error&)> hostFilter = nullptr) {
  if (!budget) throw std::invalid_argument("MakeBudgetedRetryFilter: the budget is null");
  return [budget = std::move(budget),
          hostFilter = std::move(hostFilter)](const Common::Error& failure) {
    const bool worthRetrying = hostFilter ? hostFilter(failure) : IsRetriedByDefault(failure);
    return worthRetrying && budget->TrySpend(failure);
  };
}

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_RETRY_BUDGET_H
