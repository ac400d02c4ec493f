// NoDestructor<T>: a process-wide object that is built on first use and never
// destroyed, so that logging keeps working while other objects are torn down at
// exit or unload.
#ifndef LOGGING_NO_DESTRUCTOR_H
#define LOGGING_NO_DESTRUCTOR_H

#include <new>
#include <utility>

namespace Logging {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &**this; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace Logging

#endif  // LOGGING_NO_DESTRUCTOR_H
