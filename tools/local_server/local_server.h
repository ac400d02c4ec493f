// The local account server: the HTTP(S) listener, the endpoints and the test controls.
#ifndef LOCAL_SERVER_LOCAL_SERVER_H
#define LOCAL_SERVER_LOCAL_SERVER_H

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "account_store.h"
#include "api_router.h"
#include "capacity_model.h"
#include "control_api.h"
#include "fault_script.h"
#include "load_metrics.h"
#include "metrics_file.h"
#include "request_stats.h"
#include "seed_data.h"
#include "server_options.h"

namespace LocalServer {

class Server {
 public:
  Server(const ServerOptions& options, SeedData seed);

  // False when the TLS certificate or key could not be loaded.
  bool IsValid() const;
  // Binds the listening socket; the port (chosen by the system for port 0) or -1.
  int Bind();
  // Serves until Stop. False when serving could not start.
  bool Run();
  // Ends Run; may be called from any thread, also before Run has started.
  void Stop();
  // Starts writing --metrics-file, when given; false with `error` when it cannot be written.
  bool StartMetrics(std::string& error);

  std::string Url(int port) const;

 private:
  void Configure();
  void Dispatch(const httplib::Request& request, httplib::Response& response);
  void Answer(const httplib::Request& request, const std::string& raw_path,
              httplib::Response& response);
  void Log(const httplib::Request& request, const httplib::Response& response) const;

  ServerOptions options_;
  AccountStore store_;
  ApiRouter router_;
  FaultScript faults_;
  RequestStats stats_;
  CapacityModel capacity_;
  LoadMetrics load_;
  ControlApi control_;
  MetricsFile metrics_file_;
  std::unique_ptr<httplib::Server> http_;
  std::atomic<int> port_{-1};
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> run_finished_{false};
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_LOCAL_SERVER_H
