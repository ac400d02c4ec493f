// LIFO pool of transfer contexts.
#include "context_pool.h"

#include <iterator>
#include <thread>
#include <utility>

namespace Http {
namespace Library {
namespace {

// How many of the most recent idle contexts are searched for the thread's own.
constexpr size_t kOwnContextSearch = 16;

// In a forked child, a context inherited from the parent is never used or freed:
// libcurl's close of its connections would send on the parent's sockets (a TLS
// close_notify; 7.88 even reads from them first), and could wait for a lock of
// libcurl or OpenSSL that a parent's thread held at the fork. The child closes
// its own descriptors of the connections, which sends nothing while the parent
// holds its own, and keeps the rest, reachable, for the life of the process.
// Only the thread that forked gets here, in the child: from the fork handler,
// and when a context it had checked out before the fork comes back.
void KeepInherited(std::unique_ptr<TransferContext> context) {
  static auto* const kept = new std::vector<std::unique_ptr<TransferContext>>();
  context->State().sockets.CloseInherited();
  kept->push_back(std::move(context));
}

}  // namespace

std::unique_ptr<TransferContext> ContextPool::CheckOut() {
  const std::thread::id self = std::this_thread::get_id();
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = forkGeneration_;
    if (!idle_.empty()) {
      size_t pick = idle_.size() - 1;
      const size_t stop = idle_.size() > kOwnContextSearch ? idle_.size() - kOwnContextSearch : 0;
      for (size_t i = idle_.size(); i > stop; --i) {
        if (idle_[i - 1].context->LastUser() == self) {
          pick = i - 1;
          break;
        }
      }
      std::unique_ptr<TransferContext> context = std::move(idle_[pick].context);
      idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(pick));
      context->SetLastUser(self, generation);
      return context;
    }
  }
  std::unique_ptr<TransferContext> context = TransferContext::Create();
  if (context) context->SetLastUser(self, generation);
  return context;
}

void ContextPool::Return(std::unique_ptr<TransferContext> context, size_t maxIdle,
                         Clock::time_point now) {
  if (!context) return;
  std::vector<IdleContext> expired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (KeptAsInherited(context)) return;
    if (idle_.size() < kMostIdle) {
      idle_.push_back(IdleContext{std::move(context), now});
    }
    // The least recently used come first; the load has not needed them lately.
    size_t stale = 0;
    while (idle_.size() - stale > maxIdle && now - idle_[stale].since >= kIdleLifetime) ++stale;
    if (stale > 0) {
      std::move(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(stale),
                std::back_inserter(expired));
      idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(stale));
    }
  }
  // Freed outside the lock: closing their connections may take a moment.
  context.reset();
  expired.clear();
}

void ContextPool::Free(std::unique_ptr<TransferContext> context) {
  if (!context) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (KeptAsInherited(context)) return;
  }
  context.reset();
}

void ContextPool::Clear() {
  std::vector<IdleContext> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    idle.swap(idle_);
  }
}

size_t ContextPool::IdleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.size();
}

bool ContextPool::KeptAsInherited(std::unique_ptr<TransferContext>& context) {
  if (context->ForkGeneration() == forkGeneration_) return false;
  KeepInherited(std::move(context));
  return true;
}

void ContextPool::PrepareFork() { mutex_.lock(); }

void ContextPool::AfterForkInParent() { mutex_.unlock(); }

void ContextPool::AfterForkInChild() {
  ++forkGeneration_;
  for (IdleContext& idle : idle_) KeepInherited(std::move(idle.context));
  idle_.clear();
  mutex_.unlock();
}

}  // namespace Library
}  // namespace Http
