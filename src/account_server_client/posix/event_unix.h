// Event: a settable flag that threads wait on. Each blocked wait registers a
// waiter with its own condition variable; Signal releases the first registered
// waiter still waiting (auto-reset) or every waiter (manual reset). A signal that
// finds nobody waiting stays set until the next wait consumes it.
#ifndef ACCOUNT_SERVER_CLIENT_POSIX_EVENT_UNIX_H
#define ACCOUNT_SERVER_CLIENT_POSIX_EVENT_UNIX_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "account_server/non_copyable.h"
#include "posix/mutex_unix.h"

namespace Common {

struct EventWaiter;

class Event : private NonCopyable {
 public:
  // Wait without a time-out.
  static constexpr uint32_t kInfinite = ~0U;

  explicit Event(bool manualReset = false) : manualReset_(manualReset) {}
  // Reports an assertion when threads still wait on the event.
  ~Event() override;

  void Signal();
  // True when this event released the caller. With kInfinite it returns only after
  // a signal; with a finite time-out it returns false once the time has passed
  // without a signal for the caller.
  bool Wait(uint32_t milliseconds);

  bool IsSignalled();
  // Waits currently registered.
  size_t WaiterCount();

 private:
  // True, consuming an auto-reset signal, when the event is signalled.
  bool ConsumeSignal();
  bool ConsumeOrRegister(EventWaiter& waiter);
  bool Unregister(EventWaiter& waiter);

  RecursiveMutex mutex_;
  // Made by the first wait that has to block, kept until destruction.
  std::unique_ptr<std::list<EventWaiter*>> waiters_;
  const bool manualReset_;
  bool signalled_ = false;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_POSIX_EVENT_UNIX_H
