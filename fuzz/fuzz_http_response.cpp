// Fuzzes libhttp's response handling with canned server bytes: a listener thread on
// 127.0.0.1 accepts each connection, reads the request head, writes the fuzz input
// and closes. Short time-outs keep any input from hanging an exchange.
// Properties: every request completes exactly once before Send returns; a success
// brings a response whose body and headers are no longer than the bytes sent and
// whose body bytes are all readable; a failure is an error chain that exports and
// decodes completely.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "api/exported_error.h"
#include "fuzz_check.h"
#include "http/http_library.h"
#include "http_objects/simple_request.h"

namespace {

using Fuzz::Check;

// Serves the current reply to every connection, one connection at a time.
class CannedServer {
 public:
  CannedServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    Check(listener_ >= 0, "a listening socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    Check(bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              listen(listener_, 16) == 0 &&
              getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "listening on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // Runs until the process exits, which is how libFuzzer ends.
    std::thread([this] { AcceptLoop(); }).detach();
  }

  uint16_t Port() const { return port_; }

  void SetReply(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
  }

 private:
  void AcceptLoop() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      Serve(client);
      close(client);
    }
  }

  void Serve(int client) {
    timeval timeout{2, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
    std::string reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reply = reply_;
    }
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
    shutdown(client, SHUT_WR);
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::string reply_;
};

class CountingHandler : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error& error) override {
    ++calls;
    this->error = error;
  }
  int calls = 0;
  Common::Error error;
};

CannedServer& Server() {
  static CannedServer server;
  return server;
}

Http::Client::Session* session = nullptr;  // kept for the whole run
std::string url;

void CheckResponse(const Http::Response& response, size_t sentBytes) {
  (void)response.GetStatusCode();
  const Http::Body* body = response.GetBody();
  Check(body != nullptr, "a response has a body");
  const uint32_t size = body->Size();
  Check(size <= sentBytes, "the body is no longer than what the server sent");
  if (size > 0 && body->IsBuffered()) {
    const uint8_t* bytes = body->Data(size);
    Check(bytes != nullptr, "a buffered body's bytes are readable");
    // The copy makes the sanitizer check the whole range.
    const std::string copy(reinterpret_cast<const char*>(bytes), size);
    Check(copy.size() == size, "a buffered body copies whole");
  }
  class Visitor : public Http::HeaderVisitor {
   public:
    void OnHeader(const std::string& name, const std::string& value) override {
      total += name.size() + value.size();
    }
    size_t total = 0;
  } visitor;
  response.GetHeaders().Visit(visitor);
  Check(visitor.total <= sentBytes, "headers come from the bytes sent");
  (void)response.GetReason();
}

void CheckFailure(const Common::Error& error) {
  std::unique_ptr<AccountServer_Error, decltype(&AccountServer_DeleteError)> handle(
      AccountServer::ToExportedError(error), &AccountServer_DeleteError);
  Check(handle != nullptr, "a failure exports as a handle");
  Check(AccountServer::DecodeError(handle.get()).complete, "a failure's bytes decode completely");
}

// Sends one request and checks how libhttp handles reply as the server's bytes.
void Exchange(const std::string& reply) {
  Server().SetReply(reply);
  std::unique_ptr<Http::Request> request = std::make_unique<AccountServer::SimpleRequest>(
      url, Http::Method::Get, AccountServer::HeaderMap{{"Connection", "close"}});
  std::unique_ptr<Http::Response> response;
  CountingHandler handler;
  std::shared_ptr<Http::Async::Job> job = session->Send(request, response, handler);
  Check(handler.calls == 1, "the exchange completes exactly once before Send returns");
  if (handler.error.IsFailure()) {
    CheckFailure(handler.error);
  } else {
    Check(response != nullptr, "a successful exchange brings a response");
    CheckResponse(*response, reply.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Http::Client::Settings settings;
  settings.connectTimeoutSeconds = 2;
  settings.requestTimeoutSeconds = 2;
  HTTP_Client_Initialize(&settings);
  HTTP_Error* error = HTTP_Client_Run();
  Check(error == nullptr, "libhttp runs");
  session = HTTP_Client_CreateSession(nullptr);
  Check(session != nullptr, "a session");
  url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/api/x";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Transfer contexts are pooled, so in use every response follows an earlier one
  // on the same handle; a fixed one first makes each input reproduce on its own.
  Exchange("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
  Exchange(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
