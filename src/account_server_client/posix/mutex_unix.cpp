// The recursive mutex: lock, unlock with its assertion, destruction.
#include "posix/mutex_unix.h"

#include "diagnostics/safe_assert.h"
#include "errors/line_tag.h"

namespace Common {
namespace {
// The line the unlock assertion names, fixed so that reports stay comparable.
constexpr int kUnlockAssertLine = 51;
}  // namespace

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(&mutex_); }

void RecursiveMutex::Lock() { pthread_mutex_lock(&mutex_); }

void RecursiveMutex::Unlock() {
  const int ret = pthread_mutex_unlock(&mutex_);
  if (ret != 0) {
    SafeAssert("ret == 0 && \"Probably unlock from non-owner thread!\"", Site::kMutexFile,
               kUnlockAssertLine);
  }
}

}  // namespace Common
