// The client state behind HTTP_Client_*: settings, the running flag, the transfers
// in progress (so that Stop can wake them) and the pool of transfer contexts, and
// what a fork does to them.
#ifndef HTTP_HTTP_CLIENT_H
#define HTTP_HTTP_CLIENT_H

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "context_pool.h"
#include "effective_settings.h"
#include "settings_check.h"

namespace Http {
namespace Library {

// One exchange between its admission and its completion.
// Linked into the client's list of transfers in progress, so that admitting one
// allocates nothing.
struct ActiveTransfer {
  std::atomic<bool> stop{false};
  unsigned forkGeneration = 0;         // the client's, when admitted
  CURLM* multi = nullptr;              // guarded by the client's mutex
  ActiveTransfer* previous = nullptr;  // guarded by the client's mutex
  ActiveTransfer* next = nullptr;      // guarded by the client's mutex
};

class HttpClient {
 public:
  explicit HttpClient(const Client::Settings& settings)
      : settings_(settings), textPasses_(ClientTextPasses(settings)) {}
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Fails with kAlreadyRunning when running.
  Common::Error Run();
  // Fails with kNotRunning when not running. Otherwise wakes every transfer in
  // progress and returns after each has completed (those of the calling thread
  // excepted, which could never complete while it waits).
  Common::Error Stop();
  // Stops if running and frees the idle contexts.
  void Shutdown();

  void SetProxy(const std::string& proxy);
  // The settings with the current proxy.
  Client::Settings GetSettings() const;
  // Registers transfer and sets settings to those it runs with (merged under the
  // same lock, so that the client's settings are not copied for every request);
  // false (nothing registered) when the client is not running.
  bool Admit(ActiveTransfer& transfer, const Client::SessionSettings& session,
             EffectiveSettings& settings);
  // Lets Stop wake transfer through multi.
  void Attach(ActiveTransfer& transfer, CURLM* multi);
  // Called after the transfer's completion handler has returned; forgets the
  // multi handle, whose context may then go back to the pool.
  void Release(ActiveTransfer& transfer);

  ContextPool& Pool() { return pool_; }

  // pthread_atfork's handlers for the current client (InitializeClient installs
  // them once per process). Prepare takes the client's and the pool's locks (held
  // only for moments, never across a wait for a call), so that the child inherits
  // them consistent; the parent then releases them. The child forgets the
  // transfers in progress, which exist only in the parent, and the pool's
  // contexts, whose connections are the parent's (ContextPool), and releases the
  // locks: it may stop, uninitialize and call at once.
  void PrepareFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  Client::Settings settings_;
  bool textPasses_;  // ClientTextPasses(settings_), renewed by SetProxy
  bool running_ = false;
  ActiveTransfer* active_ = nullptr;  // the first of the transfers in progress
  size_t activeCount_ = 0;
  // Counts the forks this client went through in the child, so that a transfer
  // admitted before one (by the thread that forked) is not released twice.
  unsigned forkGeneration_ = 0;
  ContextPool pool_;
};

// The process's client, null when HTTP_Client_Initialize has not been called.
std::shared_ptr<HttpClient> CurrentClient();
// Replaces the current client (shutting the old one down) with a new one.
void InitializeClient(const Client::Settings& settings);
void UninitializeClient();

}  // namespace Library
}  // namespace Http

#endif  // HTTP_HTTP_CLIENT_H
