/// \file
/// \brief Common::NonCopyable: the private base of every interface that crosses into the
/// HTTP library. It forbids copying and makes the destructor the first virtual
/// operation of every interface, which the HTTP library's calling order relies on.
///
/// No other public header uses it: it is the base of the interfaces that the library
/// and libhttp share inside the package, and a host has no need of it.
#ifndef ACCOUNT_SERVER_NON_COPYABLE_H
#define ACCOUNT_SERVER_NON_COPYABLE_H

#include "account_server/toolchain_check.h"

namespace Common {

/// The base that forbids copying and puts the virtual destructor first.
class NonCopyable {
 public:
  /// Not copyable.
  NonCopyable(const NonCopyable&) = delete;
  /// Not assignable.
  NonCopyable& operator=(const NonCopyable&) = delete;
  /// The first virtual operation of every derived interface.
  virtual ~NonCopyable() = default;

 protected:
  /// For derived classes only.
  NonCopyable() = default;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_NON_COPYABLE_H
