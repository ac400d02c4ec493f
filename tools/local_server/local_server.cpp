// Wiring of the listener: every request goes through Dispatch, which counts it, applies a
// scripted fault when one matches, and otherwise hands it to the router.
#include "local_server.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "caller_presence.h"
#include "connection_drop.h"
#include "fault_injector.h"
#include "http_reply.h"

namespace LocalServer {
namespace {

constexpr std::size_t kMostRequestBytes = 8 * 1024 * 1024;
constexpr std::size_t kRequestsPerConnection = 1000;

std::unique_ptr<httplib::Server> MakeHttpServer(const ServerOptions& options) {
  if (options.tls_cert.empty()) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
}

// The HTTP layer listens with a backlog of 5: a burst of new connections beyond that (a
// fleet reconnecting at once, a proxy opening many) loses SYNs, and each waits a second for
// its retransmission. Listening again on the bound socket only widens its backlog.
void WidenListenBacklog(const httplib::Server& server) {
  struct Access : httplib::Server {
    static socket_t Socket(const httplib::Server& of) { return (of.*&Access::svr_sock_).load(); }
  };
  ::listen(Access::Socket(server), SOMAXCONN);
}

// Fills the body of error answers the HTTP layer makes itself (bad request lines, bodies
// over the limit) and of 404s without one; scripted answers are left as scripted.
httplib::Server::HandlerResponse FillErrorBody(const httplib::Request&,
                                               httplib::Response& response) {
  if (!response.body.empty() || response.has_header("X-Fault-Injected")) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  const int status = response.status;
  ReplyError(response, status,
             status == 404   ? "not_found"
             : status >= 500 ? "server_error"
                             : "invalid_request");
  return httplib::Server::HandlerResponse::Handled;
}

// HTTP/1.1 gives a request without Content-Length or Transfer-Encoding an empty body.
// The HTTP layer would refuse such a POST, PUT or PATCH with 400 before routing; it is
// answered here instead, so that routing, counting and faults apply as to any request.
bool IsBodilessUpload(const httplib::Request& request) {
  const bool upload =
      request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  return upload && !request.has_header("Content-Length") &&
         !request.has_header("Transfer-Encoding");
}

}  // namespace

Server::Server(const ServerOptions& options, SeedData seed)
    : options_(options),
      store_(std::move(seed)),
      router_(store_),
      control_(faults_, stats_, load_, capacity_, options.threads - kSpareThreads),
      metrics_file_(load_, capacity_),
      http_(MakeHttpServer(options)) {
  capacity_.Set(options.capacity);
  Configure();
}

void Server::Configure() {
  const int threads = options_.threads;
  // The HTTP layer takes ownership of the queue it gets from this factory.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // SO_REUSEADDR only: the HTTP layer's default also sets SO_REUSEPORT, with which a
  // second server on a port in use would share it silently instead of failing.
  http_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // The HTTP layer writes an answer's head and body apart; with Nagle's algorithm the body
  // would wait for the client's delayed ACK of the head on a kept-alive connection (about
  // 40 ms). Set on the listening socket; Linux gives it to every socket accepted from it.
  http_->set_tcp_nodelay(true);
  http_->set_keep_alive_max_count(kRequestsPerConnection);
  http_->set_payload_max_length(kMostRequestBytes);
  const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  // Matched against the decoded path, which may hold a decoded line feed: '.' would not match.
  const std::string every_path = R"([\s\S]*)";
  http_->Get(every_path, dispatch);
  http_->Post(every_path, dispatch);
  http_->Put(every_path, dispatch);
  http_->Patch(every_path, dispatch);
  http_->Delete(every_path, dispatch);
  http_->Options(every_path, dispatch);
  http_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (!IsBodilessUpload(request)) return httplib::Server::HandlerResponse::Unhandled;
        Dispatch(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });
  http_->set_error_handler(httplib::Server::HandlerWithResponse(FillErrorBody));
  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        ReplyError(response, 500, "server_error");
      });
  if (!options_.quiet) {
    http_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
      Log(request, response);
    });
  }
}

bool Server::IsValid() const { return http_->is_valid(); }

int Server::Bind() {
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
  } else {
    port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ > 0) WidenListenBacklog(*http_);
  return port_;
}

bool Server::Run() {
  const bool served = stop_requested_ || http_->listen_after_bind();
  run_finished_ = true;
  return served;
}

void Server::Stop() {
  stop_requested_ = true;
  faults_.Shutdown();
  capacity_.Shutdown();
  // The HTTP layer ignores a stop that comes before it is running, so wait until it is
  // running or Run has given up.
  while (!http_->is_running() && !run_finished_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  http_->stop();
  // That closes the listening socket only: a connection kept alive would go on waiting for
  // its next request until its keep-alive time-out.
  if (port_ > 0) EndConnectionsOnPort(port_);
}

bool Server::StartMetrics(std::string& error) {
  return options_.metrics_file.empty() || metrics_file_.Start(options_.metrics_file, error);
}

std::string Server::Url(int port) const {
  const bool ipv6 = options_.host.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + options_.host + "]" : options_.host;
  return (options_.tls_cert.empty() ? "http://" : "https://") + host + ":" + std::to_string(port);
}

void Server::Dispatch(const httplib::Request& request, httplib::Response& response) {
  const std::string raw_path = RawPath(request);
  if (options_.enable_faults && ControlApi::IsControlPath(raw_path)) {
    return control_.Handle(request, raw_path, response);
  }
  stats_.Count(request.method, raw_path);
  load_.Arrived();
  if (capacity_.Serve()) {
    Answer(request, raw_path, response);
  } else {
    ReplyError(response, 503, "server_busy", "the queue is full");
  }
  // Asked once the answer is ready, just before the HTTP layer writes it.
  load_.Ended(CallerGone(request)      ? Outcome::kGone
              : response.status == 503 ? Outcome::kStatus503
                                       : Outcome::kAnswered);
}

void Server::Answer(const httplib::Request& request, const std::string& raw_path,
                    httplib::Response& response) {
  const auto real_answer = [this, &raw_path](const httplib::Request& req, httplib::Response& res) {
    router_.Handle(req, raw_path, res);
  };
  if (options_.enable_faults) {
    if (const auto fault = faults_.Take(request.method, raw_path)) {
      return InjectFault(*fault, faults_, request, response, real_answer);
    }
  }
  real_answer(request, response);
}

// Method, raw path and status only: never headers, query or body, which hold secrets.
void Server::Log(const httplib::Request& request, const httplib::Response& response) const {
  const std::string fault = response.get_header_value("X-Fault-Injected");
  std::fprintf(stderr, "%s %s %d%s%s\n", request.method.c_str(), RawPath(request).c_str(),
               response.status, fault.empty() ? "" : " fault=", fault.c_str());
}

}  // namespace LocalServer
