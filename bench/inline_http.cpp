// A libhttp stand-in for the own-cost benchmark: every request is answered 200
// with the tenant answer inside Send. It reads each request the way libhttp does
// (method, version, URI, headers, and the body through the body's AsyncWrite), so
// the library's request objects are exercised as in a real exchange, but it keeps
// no record and takes no lock: what the benchmark measures is the library's work.
#include <memory>
#include <string>

#include "account_server/error.h"
#include "http/http_library.h"
#include "tenant_response.h"

namespace {

class DoneJob : public Http::Async::Job {
 public:
  void Cancel() override {}
};

// Keeps the blocks a body writes, as libhttp's stream does, and completes at once.
class BlockStream : public Http::Streams::AsyncOutputStream {
 public:
  uint64_t BytesWritten() const override { return bytes_; }
  Common::Error Abort(const Common::Error&) override { return Common::Error(); }
  void WriteAsync(const Http::BlockList& blocks,
                  std::shared_ptr<Http::Streams::AsyncWriteHandler> handler) override {
    for (const Http::Block& block : blocks) bytes_ += block.size;
    blocks_ = blocks;
    handler->OnWriteComplete(Common::Error());
  }

 private:
  Http::BlockList blocks_;
  uint64_t bytes_ = 0;
};

class BodyDone : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error&) override {}
};

class ByteCounter : public Http::HeaderVisitor {
 public:
  void OnHeader(const std::string& name, const std::string& value) override {
    bytes += name.size() + value.size();
  }
  size_t bytes = 0;
};

// What libhttp reads of a request before it sends it.
size_t ReadRequest(const Http::Request& request) {
  const Http::Uri& uri = request.GetUri();
  size_t bytes =
      static_cast<size_t>(request.GetMethod()) + static_cast<size_t>(request.GetVersion());
  bytes += uri.GetScheme().size() + uri.GetAuthority().host.size() + uri.GetPath().path.size() +
           uri.GetQuery().size();
  ByteCounter headers;
  request.GetHeaders().Visit(headers);
  BlockStream stream;
  BodyDone done;
  const std::shared_ptr<Http::Async::Job> job = request.GetBody().AsyncWrite(stream, done);
  return bytes + headers.bytes + stream.BytesWritten();
}

class InlineSession : public Http::Client::Session {
 public:
  std::shared_ptr<Http::Async::Job> Send(std::unique_ptr<Http::Request>& request,
                                         std::unique_ptr<Http::Response>& response,
                                         Http::Async::ActionHandler& handler) override {
    if (request) bytesRead_ += ReadRequest(*request);
    response = std::make_unique<Bench::TenantResponse>();
    handler.OnComplete(Common::Error());
    return std::make_shared<DoneJob>();
  }

 private:
  size_t bytesRead_ = 0;  // what was read, so that the reads have a use
};

}  // namespace

HTTP_LIBRARY_API void HTTP_Client_Initialize(const Http::Client::Settings*) {}
HTTP_LIBRARY_API void HTTP_Client_Uninitialize() {}
HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Run() { return nullptr; }
HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Stop() { return nullptr; }
HTTP_LIBRARY_API intptr_t HTTP_Client_SetProxy(intptr_t) { return 0; }

HTTP_LIBRARY_API Http::Client::Session* HTTP_Client_CreateSession(
    const Http::Client::SessionSettings*) {
  return new InlineSession();
}

HTTP_LIBRARY_API void HTTP_Client_DeleteSession(Http::Client::Session* session) { delete session; }

// Never reached: nothing here fails.
HTTP_LIBRARY_API uint32_t HTTP_SerializeError(const HTTP_Error*, void*, uint32_t) { return 0; }
HTTP_LIBRARY_API void HTTP_DeleteError(HTTP_Error*) {}
