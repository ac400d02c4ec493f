// A recursive pthread mutex and its scoped lock. A failed unlock (for example
// from a thread that does not own the mutex) is reported as an assertion.
#ifndef ACCOUNT_SERVER_CLIENT_POSIX_MUTEX_UNIX_H
#define ACCOUNT_SERVER_CLIENT_POSIX_MUTEX_UNIX_H

#include <pthread.h>

#include "account_server/non_copyable.h"

namespace Common {

class RecursiveMutex : private NonCopyable {
 public:
  // Statically initialized, so objects with static storage are usable at load.
  RecursiveMutex() = default;
  ~RecursiveMutex() override;

  void Lock();
  // Reports "ret == 0 && \"Probably unlock from non-owner thread!\"" when the
  // unlock fails, then returns.
  void Unlock();

  // For condition waits only.
  pthread_mutex_t* Native() { return &mutex_; }

 private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

class RecursiveLock : private NonCopyable {
 public:
  explicit RecursiveLock(RecursiveMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~RecursiveLock() override { mutex_.Unlock(); }

 private:
  RecursiveMutex& mutex_;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_POSIX_MUTEX_UNIX_H
