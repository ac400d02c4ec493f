// The replaced allocation functions. Only the arming thread counts, so that the
// test framework's and other threads' allocations never shift the failing one.
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace ReliabilityTest {
namespace {

thread_local bool t_armed = false;
thread_local uint64_t t_left = 0;
thread_local bool t_injected = false;

// True when this allocation is the one to fail.
bool FailHere() {
  if (!t_armed) return false;
  if (--t_left != 0) return false;
  t_armed = false;
  t_injected = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (FailHere()) throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateNoThrow(std::size_t size) noexcept {
  if (FailHere()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void FailNthAllocation(uint64_t n) {
  t_injected = false;
  t_left = n;
  t_armed = n != 0;
}

bool Disarm() {
  t_armed = false;
  return t_injected;
}

}  // namespace ReliabilityTest

void* operator new(std::size_t size) { return ReliabilityTest::Allocate(size); }
void* operator new[](std::size_t size) { return ReliabilityTest::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ReliabilityTest::AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ReliabilityTest::AllocateNoThrow(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
