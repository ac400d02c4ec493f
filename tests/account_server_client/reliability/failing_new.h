// Replaced global operator new and new[] for the test binary: once armed, the n-th
// allocation of the arming thread fails (std::bad_alloc, or null for the nothrow
// forms); every other allocation goes to malloc as usual.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_RELIABILITY_FAILING_NEW_H
#define TESTS_ACCOUNT_SERVER_CLIENT_RELIABILITY_FAILING_NEW_H

#include <cstdint>

namespace ReliabilityTest {

// Counting from the next allocation of the calling thread, the n-th one (n >= 1) fails.
void FailNthAllocation(uint64_t n);
// Stops counting; true if the failure was injected since FailNthAllocation.
bool Disarm();

}  // namespace ReliabilityTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_RELIABILITY_FAILING_NEW_H
