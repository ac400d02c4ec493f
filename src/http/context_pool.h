// The idle transfer contexts of the client, most recently used first, so that a
// new exchange gets the context whose connections are the warmest. A thread gets
// back the context it used last when that one is among the most recent few: its
// memory then stays with the thread (and its CPU cache), which spares the
// allocator the cross-thread frees of libcurl's per-handle buffers.
#ifndef HTTP_CONTEXT_POOL_H
#define HTTP_CONTEXT_POOL_H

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
  // An idle context, or a new one; null when libcurl cannot make one.
  std::unique_ptr<TransferContext> CheckOut();
  // Keeps context when fewer than maxIdle are idle; frees it otherwise.
  void Return(std::unique_ptr<TransferContext> context, size_t maxIdle);
  void Clear();
  size_t IdleCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<TransferContext>> idle_;  // the most recent last
};

// A context checked out of a pool, given back (or freed, once discarded) when the
// lease ends.
class ContextLease {
 public:
  ContextLease(ContextPool& pool, size_t maxIdle) : pool_(pool), maxIdle_(maxIdle) {}
  ContextLease(const ContextLease&) = delete;
  ContextLease& operator=(const ContextLease&) = delete;
  ~ContextLease() {
    if (reusable_) pool_.Return(std::move(context_), maxIdle_);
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
