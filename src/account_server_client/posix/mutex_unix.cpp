// The recursive mutex: lock, unlock with its assertion, destruction.
#include "posix/mutex_unix.h"

#include "diagnostics/safe_assert.h"
#include "sites.h"

namespace Common {
// Forwards to one pthread mutex that its owning thread may lock again, so each Lock needs its own
// Unlock on that thread before another thread can get in.
RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(&mutex_); }

void RecursiveMutex::Lock() { pthread_mutex_lock(&mutex_); }

void RecursiveMutex::Unlock() {
  const int ret = pthread_mutex_unlock(&mutex_);
  if (ret != 0) {
    const AccountServer::Sites::AssertionPlace& place = AccountServer::Sites::kMutexUnlockFailed;
    SafeAssert("ret == 0 && \"Probably unlock from non-owner thread!\"", place.file, place.line);
  }
}

}  // namespace Common
