// Captures the texts the assertion handler reports, instead of printing them.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_POSIX_ASSERTION_CAPTURE_H
#define TESTS_ACCOUNT_SERVER_CLIENT_POSIX_ASSERTION_CAPTURE_H

#include <string>
#include <vector>

namespace PosixTest {

// While alive, assertion texts are collected (and only collected).
class AssertionCapture {
 public:
  AssertionCapture();
  ~AssertionCapture();
  AssertionCapture(const AssertionCapture&) = delete;
  AssertionCapture& operator=(const AssertionCapture&) = delete;

  std::vector<std::string> Texts() const;
};

}  // namespace PosixTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_POSIX_ASSERTION_CAPTURE_H
