// LIFO pool of transfer contexts.
#include "context_pool.h"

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
        if (idle_[i - 1]->LastUser() == self) {
          pick = i - 1;
          break;
        }
      }
      std::unique_ptr<TransferContext> context = std::move(idle_[pick]);
      idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(pick));
      context->SetLastUser(self);
      return context;
    }
  }
  std::unique_ptr<TransferContext> context = TransferContext::Create();
  if (context) context->SetLastUser(self);
  return context;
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
