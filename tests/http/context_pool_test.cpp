// The pool keeps what the load needs: contexts beyond the pool size stay while
// they are used, and go once they have been idle for the idle lifetime.
#include "context_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace HttpTest {
namespace {

using Http::Library::ContextPool;
using Http::Library::TransferContext;

std::vector<std::unique_ptr<TransferContext>> CheckOut(ContextPool& pool, size_t count) {
  std::vector<std::unique_ptr<TransferContext>> contexts;
  for (size_t i = 0; i < count; ++i) {
    contexts.push_back(pool.CheckOut());
    EXPECT_NE(contexts.back(), nullptr);
  }
  return contexts;
}

TEST(ContextPoolTest, ContextsBeyondThePoolSizeGoOnceIdleForTheIdleLifetime) {
  const size_t kPoolSize = 2;
  const ContextPool::Clock::time_point start{};
  ContextPool pool;
  for (auto& context : CheckOut(pool, 5)) pool.Return(std::move(context), kPoolSize, start);
  EXPECT_EQ(pool.IdleCount(), 5u);

  // One used again just before the lifetime ends keeps the others for now.
  const auto almost = start + ContextPool::kIdleLifetime - std::chrono::seconds(1);
  pool.Return(pool.CheckOut(), kPoolSize, almost);
  EXPECT_EQ(pool.IdleCount(), 5u);

  // At the end of the lifetime the four left idle since the start go, down to
  // the pool size: the one used lately and one of the oldest stay.
  pool.Return(pool.CheckOut(), kPoolSize, start + ContextPool::kIdleLifetime);
  EXPECT_EQ(pool.IdleCount(), kPoolSize);
}

TEST(ContextPoolTest, IdleContextsAreBoundedWhateverTheLoad) {
  ContextPool pool;
  const ContextPool::Clock::time_point now{};
  for (auto& context : CheckOut(pool, ContextPool::kMostIdle + 3)) {
    pool.Return(std::move(context), 64, now);
  }
  EXPECT_EQ(pool.IdleCount(), ContextPool::kMostIdle);
}

}  // namespace
}  // namespace HttpTest
