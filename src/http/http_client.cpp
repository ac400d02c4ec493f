// Client lifecycle, the registry of transfers in progress, and the fork handlers.
#include "http_client.h"

#include <pthread.h>

#include <new>
#include <utility>

#include "connection_lifetime.h"
#include "error_codes.h"
#include "sites.h"
#include "transport_error.h"
#include "wire_trace.h"

namespace Http {
namespace Library {
namespace {

// Transfers admitted on this thread and not yet released.
thread_local int t_ownTransfers = 0;

std::mutex g_clientMutex;
std::shared_ptr<HttpClient> g_client;
std::once_flag g_curlGlobalInit;

// The client the fork handlers work on: the current one, fixed from prepare to
// the parent's or child's handler by g_clientMutex, which prepare holds.
HttpClient* g_forkingClient = nullptr;

void PrepareFork() {
  g_clientMutex.lock();
  g_forkingClient = g_client.get();
  if (g_forkingClient != nullptr) g_forkingClient->PrepareFork();
  ConnectionLifetime::PrepareFork();
}

void AfterForkInParent() {
  ConnectionLifetime::AfterForkInParent();
  if (g_forkingClient != nullptr) g_forkingClient->AfterForkInParent();
  g_clientMutex.unlock();
}

void AfterForkInChild() {
  ConnectionLifetime::AfterForkInChild();
  if (g_forkingClient != nullptr) g_forkingClient->AfterForkInChild();
  g_clientMutex.unlock();
}

// libcurl's global set-up is not safe to repeat concurrently, so it runs once and
// stays for the life of the process; so do the fork handlers.
void InitializeCurlOnce() {
  std::call_once(g_curlGlobalInit, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    pthread_atfork(PrepareFork, AfterForkInParent, AfterForkInChild);
  });
}

}  // namespace

Common::Error HttpClient::Run() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) {
    return MakeError(Sites::kAlreadyRunning, Code::kAlreadyRunning,
                     "The HTTP client is already running.");
  }
  running_ = true;
  return Common::Error();
}

Common::Error HttpClient::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) {
    return MakeError(Sites::kStopNotRunning, Code::kNotRunning, "The HTTP client is not running.");
  }
  running_ = false;
  for (ActiveTransfer* transfer = active_; transfer != nullptr; transfer = transfer->next) {
    transfer->stop = true;
    if (transfer->multi != nullptr) curl_multi_wakeup(transfer->multi);
  }
  const size_t own = static_cast<size_t>(t_ownTransfers);
  released_.wait(lock, [&] { return activeCount_ <= own; });
  return Common::Error();
}

void HttpClient::Shutdown() {
  bool running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = running_;
  }
  // Only "not running" can come back: another thread stopped the client in between.
  if (running) static_cast<void>(Stop());
  pool_.Clear();
}

void HttpClient::SetProxy(const std::string& proxy) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.proxy = proxy;
  textPasses_ = ClientTextPasses(settings_);
}

Client::Settings HttpClient::GetSettings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

bool HttpClient::Admit(ActiveTransfer& transfer, const Client::SessionSettings& session,
                       EffectiveSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return false;
  MergeSettings(settings_, session, settings);
  settings.checked = textPasses_ && SessionSetsNoText(session);
  transfer.forkGeneration = forkGeneration_;
  transfer.previous = nullptr;
  transfer.next = active_;
  if (active_ != nullptr) active_->previous = &transfer;
  active_ = &transfer;
  ++activeCount_;
  ++t_ownTransfers;
  return true;
}

void HttpClient::Attach(ActiveTransfer& transfer, CURLM* multi) {
  std::lock_guard<std::mutex> lock(mutex_);
  transfer.multi = multi;
  // A stop that came before the attachment could not wake this multi handle.
  if (multi != nullptr && transfer.stop) curl_multi_wakeup(multi);
}

void HttpClient::Release(ActiveTransfer& transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  transfer.multi = nullptr;
  // Admitted before a fork by the thread that forked: the child's registry starts
  // without it.
  if (transfer.forkGeneration != forkGeneration_) return;
  if (transfer.previous != nullptr) transfer.previous->next = transfer.next;
  if (transfer.next != nullptr) transfer.next->previous = transfer.previous;
  if (active_ == &transfer) active_ = transfer.next;
  transfer.previous = transfer.next = nullptr;
  --activeCount_;
  --t_ownTransfers;
  released_.notify_all();
}

void HttpClient::PrepareFork() {
  mutex_.lock();
  pool_.PrepareFork();
}

void HttpClient::AfterForkInParent() {
  pool_.AfterForkInParent();
  mutex_.unlock();
}

void HttpClient::AfterForkInChild() {
  // The threads of these transfers did not come along: Stop must not wait for them.
  ++forkGeneration_;
  active_ = nullptr;
  activeCount_ = 0;
  t_ownTransfers = 0;
  // A parent's thread waiting in Stop is still counted in the condition variable,
  // and a notification (or its destructor) in the child could wait for it: a new
  // one takes its place, the old one is not destroyed.
  new (&released_) std::condition_variable();
  pool_.AfterForkInChild();
  mutex_.unlock();
}

std::shared_ptr<HttpClient> CurrentClient() {
  std::lock_guard<std::mutex> lock(g_clientMutex);
  return g_client;
}

void InitializeClient(const Client::Settings& settings) {
  InitializeCurlOnce();
  UninitializeClient();
  // After the old client's contexts are gone: every context follows the new values.
  WireTrace::ReadSwitch();
  ConnectionLifetime::ReadOverride();
  auto client = std::make_shared<HttpClient>(settings);
  std::lock_guard<std::mutex> lock(g_clientMutex);
  g_client = std::move(client);
}

void UninitializeClient() {
  std::shared_ptr<HttpClient> client;
  {
    std::lock_guard<std::mutex> lock(g_clientMutex);
    client.swap(g_client);
  }
  // Outside the lock: completion handlers may look for the client meanwhile.
  if (client) client->Shutdown();
}

}  // namespace Library
}  // namespace Http
