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

}  // namespace

std::unique_ptr<TransferContext> ContextPool::CheckOut() {
  const std::thread::id self = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(mutex_);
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
      context->SetLastUser(self);
      return context;
    }
  }
  std::unique_ptr<TransferContext> context = TransferContext::Create();
  if (context) context->SetLastUser(self);
  return context;
}

void ContextPool::Return(std::unique_ptr<TransferContext> context, size_t maxIdle,
                         Clock::time_point now) {
  if (!context) return;
  std::vector<IdleContext> expired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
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

}  // namespace Library
}  // namespace Http
