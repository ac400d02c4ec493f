// LIFO pool of transfer contexts.
#include "context_pool.h"

#include <utility>

namespace Http {
namespace Library {

std::unique_ptr<TransferContext> ContextPool::CheckOut() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<TransferContext> context = std::move(idle_.back());
      idle_.pop_back();
      return context;
    }
  }
  return TransferContext::Create();
}

void ContextPool::Return(std::unique_ptr<TransferContext> context, size_t maxIdle) {
  if (!context) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (idle_.size() < maxIdle) {
    idle_.push_back(std::move(context));
    return;
  }
  lock.unlock();
  // Freed outside the lock: closing its connections may take a moment.
  context.reset();
}

void ContextPool::Clear() {
  std::vector<std::unique_ptr<TransferContext>> idle;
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
