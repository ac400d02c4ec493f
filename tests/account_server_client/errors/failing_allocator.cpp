// Replaces operator new[] and delete[] (all forms, so that allocation and release
// always match) with malloc and free behind a switch and a counter.
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ErrorsTest {
namespace {

std::atomic<bool> g_Fail{false};
std::atomic<int64_t> g_Live{0};

void* Allocate(std::size_t size) {
  if (g_Fail.load()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++g_Live;
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  --g_Live;
  std::free(block);
}

}  // namespace

void FailArrayAllocations(bool fail) { g_Fail.store(fail); }
int64_t LiveArrays() { return g_Live.load(); }

}  // namespace ErrorsTest

void* operator new[](std::size_t size) {
  void* block = ErrorsTest::Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ErrorsTest::Allocate(size);
}
void operator delete[](void* block) noexcept { ErrorsTest::Free(block); }
void operator delete[](void* block, std::size_t) noexcept { ErrorsTest::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ErrorsTest::Free(block); }
