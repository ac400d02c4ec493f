// Common::NonCopyable: the private base of every interface that crosses into the
// HTTP library. It forbids copying and makes the destructor the first virtual
// operation of every interface, which the HTTP library's calling order relies on.
#ifndef ACCOUNT_SERVER_NON_COPYABLE_H
#define ACCOUNT_SERVER_NON_COPYABLE_H

#include "account_server/toolchain_check.h"

namespace Common {

class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
  virtual ~NonCopyable() = default;

 protected:
  NonCopyable() = default;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_NON_COPYABLE_H
