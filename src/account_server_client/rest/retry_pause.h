// The pause between attempts of the retry loop. After AccountServer_Client_Stop
// every further attempt fails at once, so the Stop ends the pauses too instead of
// leaving callers asleep before attempts that cannot succeed.
#ifndef ACCOUNT_SERVER_CLIENT_REST_RETRY_PAUSE_H
#define ACCOUNT_SERVER_CLIENT_REST_RETRY_PAUSE_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace AccountServer {

class StoppablePause {
 public:
  // Blocks for duration, or until Stop; true when the whole duration passed. A
  // zero duration returns at once.
  bool Wait(std::chrono::milliseconds duration);
  // Ends every wait in progress; later waits return at once until Resume.
  void Stop();
  // Waits last their whole duration again.
  void Resume();

  // pthread_atfork's handlers: the lock is taken before a fork, so that the child
  // gets the flag whole; the child gets a condition variable of its own.
  void PrepareFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
};

// The process-wide pause: the client's Stop and Uninitialize stop it, Run resumes it.
// It stays usable in a child forked while threads of the parent were pausing.
StoppablePause& ClientRetryPause();

// The retry loop's pause of whole seconds on the process-wide pause.
void PauseBeforeRetry(uint32_t seconds);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_RETRY_PAUSE_H
