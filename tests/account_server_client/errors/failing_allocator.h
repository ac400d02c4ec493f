// A replacement for the array forms of operator new and delete in the test binary
// that can be told to fail, and that counts the arrays alive.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_FAILING_ALLOCATOR_H
#define TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_FAILING_ALLOCATOR_H

#include <cstdint>

namespace ErrorsTest {

// While set, every array allocation throws std::bad_alloc.
void FailArrayAllocations(bool fail);
// Arrays allocated and not yet freed.
int64_t LiveArrays();

// Fails array allocations for its lifetime.
class ArrayAllocationsFail {
 public:
  ArrayAllocationsFail() { FailArrayAllocations(true); }
  ~ArrayAllocationsFail() { FailArrayAllocations(false); }
  ArrayAllocationsFail(const ArrayAllocationsFail&) = delete;
  ArrayAllocationsFail& operator=(const ArrayAllocationsFail&) = delete;
};

}  // namespace ErrorsTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_FAILING_ALLOCATOR_H
