// The recursive mutex: balanced recursive locking, and the assertion of an unlock by
// a thread that does not hold it.
#include "posix/mutex_unix.h"

#include <gtest/gtest.h>

#include <thread>

#include "assertion_capture.h"

namespace {

// ThreadSanitizer stops the process at the deliberate unlock of a mutex that the
// thread does not hold, before the assertion can be seen.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ASC_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(ASC_TEST_THREAD_SANITIZER)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

TEST(RecursiveMutexTest, UnlockWithoutOwnershipReportsTheAssertion) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer reports the misuse itself";
  PosixTest::AssertionCapture capture;
  Common::RecursiveMutex mutex;
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_TRUE(capture.Texts().empty()) << "recursive locking is balanced";

  mutex.Unlock();
  ASSERT_EQ(capture.Texts().size(), 1u);
  EXPECT_EQ(capture.Texts()[0],
            "Assertion failed: ret == 0 && \"Probably unlock from non-owner thread!\", "
            "file core/common/unix/mutex_unix, line 51");
}

TEST(RecursiveMutexTest, UnlockFromAnotherThreadReportsTheAssertion) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer reports the misuse itself";
  PosixTest::AssertionCapture capture;
  Common::RecursiveMutex mutex;
  mutex.Lock();
  std::thread([&] { mutex.Unlock(); }).join();
  mutex.Unlock();
  EXPECT_EQ(capture.Texts().size(), 1u);
}

}  // namespace
