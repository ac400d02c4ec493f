// The command line of asc-local-server.
#ifndef LOCAL_SERVER_SERVER_OPTIONS_H
#define LOCAL_SERVER_SERVER_OPTIONS_H

#include <optional>
#include <string>

#include "capacity_model.h"

namespace LocalServer {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;           // 0: a free port chosen by the system
  std::string seed_path;  // empty: the built-in sample seed
  bool enable_faults = false;
  std::string tls_cert;  // both set: serve HTTPS
  std::string tls_key;
  int threads = 64;  // request threads; each open connection holds one while it is served
  bool quiet = false;
  std::string pid_file;  // written once listening, removed at the end; empty: none
  std::string url_file;
  Capacity capacity;         // --capacity RATE[:QUEUE]; rate 0: no limit
  std::string metrics_file;  // one JSON line a second; empty: none
};

// Request threads kept free of the capacity model's queue: the test controls, and a
// request that finds the queue full and is answered 503, always get one.
constexpr int kSpareThreads = 16;
constexpr int kMostThreads = 4096;

enum class OptionsOutcome { kRun, kHelp, kBadUse };

// Fills `options`, or `message` with the usage or version text (kHelp) or what is
// wrong (kBadUse).
OptionsOutcome ParseServerOptions(int argc, char** argv, ServerOptions& options,
                                  std::string& message);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_SERVER_OPTIONS_H
