// fleet_agent: one host of an emulated fleet. It reads a tenant through the library's
// exported functions on a few threads, in a closed or an open loop, with one of the retry
// rules of retry_modes.h, and writes one JSON line of counts a second (fleet_tally.h).
// Stops at the end of --duration, or on SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "agent_options.h"
#include "fleet_tally.h"
#include "load_shapes.h"
#include "retry_modes.h"
#include "token_source.h"

namespace Bench {
namespace {

// One tenant read with its retries, counted.
class TenantCall {
 public:
  TenantCall(const AgentOptions& options, RetryMode& mode, const TokenSource& tokens,
             FleetTally& tally)
      : options_(options), mode_(mode), tokens_(tokens), tally_(tally) {}

  void operator()() const {
    AccountServer_InfoQuery query;
    query.baseUrl = options_.url;
    query.id = options_.tenant;
    query.accessToken = tokens_.Current();
    CallRetries retries;
    retries.retried = [this] { tally_.Retried(); };
    query.retry = MakeCallPolicy(mode_, {options_.attempts, options_.pause}, retries);
    AccountServer_TenantInfo tenant;
    tally_.Started();
    const auto started = Clock::now();
    AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &tenant);
    if (error == nullptr) {
      mode_.Succeeded();
      tally_.Succeeded(Clock::now() - started);
      return;
    }
    AccountServer_DeleteError(error);
    tally_.Failed(retries.last);
  }

 private:
  const AgentOptions& options_;
  RetryMode& mode_;
  const TokenSource& tokens_;
  FleetTally& tally_;
};

// Owns the library's one client for the process.
class LibraryClient {
 public:
  explicit LibraryClient(const AgentOptions& options) {
    Http::Client::Settings settings;
    settings.caFile = options.ca_file;
    settings.requestTimeoutSeconds = options.request_timeout;
    settings.connectTimeoutSeconds = options.connect_timeout;
    AccountServer_Client_Initialize(&settings);
    if (AccountServer_Error* error = AccountServer_Client_Run()) {
      const std::string text = AccountServer::FormatDecodedError(AccountServer::DecodeError(error));
      AccountServer_DeleteError(error);
      AccountServer_Client_Uninitialize();
      throw std::runtime_error("the library does not run: " + text);
    }
  }
  ~LibraryClient() { AccountServer_Client_Uninitialize(); }
  LibraryClient(const LibraryClient&) = delete;
  LibraryClient& operator=(const LibraryClient&) = delete;
  // Ends every call and retry pause under way.
  void Stop() { AccountServer_DeleteError(AccountServer_Client_Stop()); }
};

std::FILE* OpenOutput(const std::string& path) {
  if (path == "-") return stdout;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  return file;
}

// New tokens every --token-refresh seconds, on the calls' schedule (together or spread).
void RefreshTokens(const AgentOptions& options, const Schedule& schedule, const Stopper& stopper,
                   TokenSource& tokens) {
  if (options.token_refresh <= 0 || !tokens.FromProvider()) return;
  const auto every = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(options.token_refresh));
  for (Clock::time_point next = schedule.first.front() + every;
       next < schedule.end && stopper.SleepUntil(next); next += every) {
    tokens.Refresh();
  }
}

// SIGINT and SIGTERM end the run early, the lines so far kept. The signals are blocked in
// every thread, so only this one's wait receives them.
class SignalStop {
 public:
  explicit SignalStop(Stopper& stopper) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this, &stopper] {
      int signal = 0;
      sigwait(&signals_, &signal);
      stopper.Stop();
    });
  }
  // Wakes the wait when no signal came.
  ~SignalStop() {
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
  }
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

 private:
  sigset_t signals_;
  std::thread waiter_;
};

int Run(const AgentOptions& options) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      OpenOutput(options.output), [](std::FILE* f) { return f == stdout ? 0 : std::fclose(f); });
  Stopper stopper;
  const SignalStop signal_stop(stopper);
  LibraryClient library(options);
  const std::unique_ptr<RetryMode> mode = MakeRetryMode(options.retry);
  TokenSource tokens(options, *mode);
  if (tokens.FromProvider() && !tokens.Refresh()) {
    std::fprintf(stderr, "fleet_agent %s: no token from %s\n", options.name.c_str(),
                 options.idp.c_str());
    return 1;
  }
  const Schedule schedule = MakeSchedule(options);
  FleetTally tally(options.name, file.get());
  tally.Begin(std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count());
  std::thread refresher([&] { RefreshTokens(options, schedule, stopper, tokens); });
  const TenantCall call(options, *mode, tokens, tally);
  std::thread ender([&] {
    stopper.SleepUntil(schedule.end);
    // Calls and pauses under way end now; what they do after the end is not counted.
    tally.Finish();
    stopper.Stop();
    library.Stop();
  });
  if (options.shape == LoadShape::kClosed) {
    RunClosedLoop(schedule, stopper, call);
  } else {
    RunOpenLoop(schedule, options.max_in_flight, stopper, call, [&tally] { tally.Skipped(); });
  }
  ender.join();
  refresher.join();
  return 0;
}

}  // namespace
}  // namespace Bench

int main(int argc, char** argv) {
  Bench::AgentOptions options;
  try {
    if (!Bench::ParseAgentOptions(argc, argv, options)) return 0;
    return Bench::Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fleet_agent: %s\n", error.what());
    return 2;
  }
}
