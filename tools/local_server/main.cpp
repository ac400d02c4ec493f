// asc-local-server: runs the local account server until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "local_server.h"
#include "ready_files.h"
#include "sample_seed.h"
#include "seed_data.h"
#include "server_options.h"

namespace {

// Starts the server in a fixed order: options, signal mask, seed, listener, bound port, ready
// files, then serving until a stop signal. A step that fails ends main with a message, so later
// steps can rely on the earlier ones. Bad options, an unusable seed, TLS files that do not load
// and ready files that cannot be written end with 2; a failed bind or failed serving ends with 1.
constexpr int kExitBadUse = 2;
constexpr int kExitCannotServe = 1;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

bool LoadSeed(const LocalServer::ServerOptions& options, LocalServer::SeedData& seed) {
  // A standard exception from either source becomes a message and false, so main can return its
  // exit code rather than terminate.
  try {
    seed = options.seed_path.empty() ? LocalServer::ParseSeed(LocalServer::SampleSeedText())
                                     : LocalServer::LoadSeedFile(options.seed_path);
    return true;
  } catch (const std::exception& error) {
    const std::string name = options.seed_path.empty() ? "the sample seed" : options.seed_path;
    std::fprintf(stderr, "asc-local-server: %s: %s\n", name.c_str(), error.what());
    return false;
  }
}

// Serves on the calling thread while a second thread waits for the stop signals; the
// signals are blocked in every thread, so only that wait receives them.
int Serve(LocalServer::Server& server, const std::string& url) {
  const sigset_t signals = StopSignals();
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
  // std::endl flushes, so a reader on a pipe gets the line before Run blocks.
  std::cout << "listening on " << url << std::endl;
  const bool served = server.Run();
  // Run can end without a signal only when serving failed; wake the waiting thread.
  if (!served) pthread_kill(stopper.native_handle(), SIGTERM);
  // Joined before returning because the thread uses `server` by reference, and destroying a
  // joinable std::thread terminates the process.
  stopper.join();
  return served ? 0 : kExitCannotServe;
}

}  // namespace

int main(int argc, char** argv) {
  LocalServer::ServerOptions options;
  std::string message;
  switch (LocalServer::ParseServerOptions(argc, argv, options, message)) {
    case LocalServer::OptionsOutcome::kHelp:  // also --version
      std::cout << message;
      return 0;
    case LocalServer::OptionsOutcome::kBadUse:
      std::fprintf(stderr, "asc-local-server: %s\n", message.c_str());
      return kExitBadUse;
    case LocalServer::OptionsOutcome::kRun:
      break;
  }
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  LocalServer::SeedData seed;
  if (!LoadSeed(options, seed)) return kExitBadUse;
  LocalServer::Server server(options, std::move(seed));
  if (!server.IsValid()) {
    std::fprintf(stderr, "asc-local-server: cannot load the TLS certificate or key\n");
    return kExitBadUse;
  }
  const int port = server.Bind();
  if (port < 0) {
    std::fprintf(stderr, "asc-local-server: cannot listen on %s port %d\n", options.host.c_str(),
                 options.port);
    return kExitCannotServe;
  }
  const std::string url = server.Url(port);
  std::string error;
  if (!server.StartMetrics(error)) {
    std::fprintf(stderr, "asc-local-server: %s\n", error.c_str());
    return kExitBadUse;
  }
  LocalServer::ReadyFiles ready_files(options.pid_file, options.url_file);
  if (!ready_files.Write(url, error)) {
    std::fprintf(stderr, "asc-local-server: %s\n", error.c_str());
    return kExitBadUse;
  }
  return Serve(server, url);
}
