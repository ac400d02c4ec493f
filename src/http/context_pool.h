// The idle transfer contexts of the client, most recently used first, so that a
// new exchange gets the context whose connections are the warmest. A thread gets
// back the context it used last when that one is among the most recent few: its
// memory then stays with the thread (and its CPU cache), which spares the
// allocator the cross-thread frees of libcurl's per-handle buffers.
//
// Up to maxIdle contexts stay idle for as long as the client lives. More are kept
// (up to kMostIdle) while the host's load needs them: a context beyond maxIdle is
// freed once it has been idle for kIdleLifetime. So a steady load of many threads
// makes no new connection after its warm-up, and the pool shrinks back when the
// load falls.
//
// A forked child never frees or reuses a context it inherited (their connections
// are the parent's): see AfterForkInChild.
#ifndef HTTP_CONTEXT_POOL_H
#define HTTP_CONTEXT_POOL_H

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "transfer_context.h"

namespace Http {
namespace Library {

class ContextPool {
 public:
  using Clock = std::chrono::steady_clock;
  // The bound on idle contexts, whatever the load: each may hold a connection.
  static constexpr size_t kMostIdle = 512;
  // How long a context beyond maxIdle may stay idle before it is freed.
  static constexpr Clock::duration kIdleLifetime = std::chrono::seconds(30);

  // An idle context, or a new one; null when libcurl cannot make one.
  std::unique_ptr<TransferContext> CheckOut();
  // Keeps context while fewer than kMostIdle are idle, and frees the contexts
  // beyond maxIdle that have been idle for kIdleLifetime.
  void Return(std::unique_ptr<TransferContext> context, size_t maxIdle,
              Clock::time_point now = Clock::now());
  // Frees a context that must not be used again.
  void Free(std::unique_ptr<TransferContext> context);
  void Clear();
  size_t IdleCount() const;

  // pthread_atfork's handlers. Prepare takes the lock, so that the child inherits
  // a consistent list. The child keeps the idle contexts out of use for ever (see
  // KeepInherited in the source) and starts empty; a context checked out before
  // the fork (by the thread that forked) is kept the same way when it comes back.
  void PrepareFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  struct IdleContext {
    std::unique_ptr<TransferContext> context;
    Clock::time_point since;
  };

  // Under the lock: true, and the context kept out of use, when it was checked
  // out before a fork.
  bool KeptAsInherited(std::unique_ptr<TransferContext>& context);

  mutable std::mutex mutex_;
  std::vector<IdleContext> idle_;  // the most recent last
  unsigned forkGeneration_ = 0;    // forks this pool went through in the child
};

// A context checked out of a pool, given back (or freed, once discarded) when the
// lease ends.
class ContextLease {
 public:
  ContextLease(ContextPool& pool, size_t maxIdle) : pool_(pool), maxIdle_(maxIdle) {}
  ContextLease(const ContextLease&) = delete;
  ContextLease& operator=(const ContextLease&) = delete;
  ~ContextLease() {
    if (reusable_) {
      pool_.Return(std::move(context_), maxIdle_);
    } else {
      pool_.Free(std::move(context_));
    }
  }

  // Null when libcurl cannot make a context.
  TransferContext* CheckOut() {
    context_ = pool_.CheckOut();
    return context_.get();
  }
  // The context is freed instead of going back to the pool.
  void Discard() { reusable_ = false; }

 private:
  ContextPool& pool_;
  size_t maxIdle_;
  std::unique_ptr<TransferContext> context_;
  bool reusable_ = true;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_CONTEXT_POOL_H
