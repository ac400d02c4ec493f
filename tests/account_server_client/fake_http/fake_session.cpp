// The fake libhttp's session: reads each request through its interfaces, records
// it and completes it as the next scripted reply says.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "fake_objects.h"

namespace FakeHttp {
namespace {

// Plays libhttp's session inside the test process: FakeSession::Send copies what the request's
// interfaces expose into a SentRequest, passes it to Detail::RecordRequest and acts on the Reply
// it gets back. That reply either makes Send throw or leads to Complete, run inline or on a thread
// handed to Detail::AddCompletionThread. The request body is read by letting it write into a
// CaptureStream, while a CaptureHandler notes the outcome. A scripted response is served by
// FakeResponse, which owns its headers and body. Response headers sit in a sorted map, so they are
// visited in name order.
class FakeHeaders : public Http::Headers {
 public:
  explicit FakeHeaders(const HeaderList& headers) {
    // Assignment lets the last of several equal names win, whereas Add keeps the value already
    // there and returns false. Names are compared exactly, including case.
    for (const auto& header : headers) values_[header.first] = header.second;
  }
  void Visit(Http::HeaderVisitor& visitor) const override {
    for (const auto& header : values_) visitor.OnHeader(header.first, header.second);
  }
  bool Get(const std::string& name, std::string& value) const override {
    const auto found = values_.find(name);
    if (found == values_.end()) return false;
    value = found->second;
    return true;
  }
  void Set(const std::string& name, const std::string& value) override { values_[name] = value; }
  bool Add(const std::string& name, const std::string& value) override {
    return values_.emplace(name, value).second;
  }

 private:
  std::map<std::string, std::string> values_;
};

class FakeJob : public Http::Async::Job {
 public:
  void Cancel() override {}
};

class FakeBody : public Http::Body {
 public:
  explicit FakeBody(std::string content) : content_(std::move(content)) {}
  bool IsBuffered() const override { return true; }
  // The requested count can be ignored because the whole content is already in one contiguous
  // string.
  const uint8_t* Data(uint32_t) const override {
    return reinterpret_cast<const uint8_t*>(content_.data());
  }
  uint32_t Size() const override { return static_cast<uint32_t>(content_.size()); }
  std::shared_ptr<Http::Async::Job> AsyncWrite(Http::Streams::AsyncOutputStream&,
                                               Http::Async::ActionHandler& handler) override {
    // Completes with success before the job is returned and writes nothing to the stream; the
    // content is read through Data and Size.
    handler.OnComplete(Common::Error());
    return std::make_shared<FakeJob>();
  }

 private:
  std::string content_;
};

class FakeResponse : public Http::Response {
 public:
  explicit FakeResponse(const Reply& reply)
      : status_(reply.status),
        version_(reply.version),
        reason_(reply.reason),
        headers_(reply.headers),
        body_(reply.body) {}
  uint16_t GetStatusCode() const override { return status_; }
  Http::Version GetVersion() const override { return version_; }
  std::string GetReason() const override { return reason_; }
  const Http::Headers& GetHeaders() const override { return headers_; }
  Http::Body* GetBody() const override { return &body_; }

 private:
  uint16_t status_;
  Http::Version version_;
  std::string reason_;
  FakeHeaders headers_;
  // Mutable because GetBody is const but returns a non-const pointer. That pointer is valid only
  // as long as this response lives.
  mutable FakeBody body_;
};

// Collects the bytes a body writes; completes every write at once.
class CaptureStream : public Http::Streams::AsyncOutputStream {
 public:
  uint64_t BytesWritten() const override { return bytes_.size(); }
  Common::Error Abort(const Common::Error&) override { return Common::Error(); }
  void WriteAsync(const Http::BlockList& blocks,
                  std::shared_ptr<Http::Streams::AsyncWriteHandler> handler) override {
    for (const Http::Block& block : blocks) {
      // An empty block adds no bytes, and skipping it means its data pointer is not used at all.
      if (block.size != 0)
        bytes_.append(reinterpret_cast<const char*>(block.data.get()), block.size);
    }
    handler->OnWriteComplete(Common::Error());
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class CaptureHandler : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error& error) override {
    completed = true;
    failed = error.IsFailure();
  }
  bool completed = false;
  bool failed = false;
};

class HeaderCollector : public Http::HeaderVisitor {
 public:
  void OnHeader(const std::string& name, const std::string& value) override {
    headers.emplace_back(name, value);
  }
  HeaderList headers;
};

std::string RebuildUrl(const Http::Uri& uri) {
  std::string url;
  const std::string scheme = uri.GetScheme();
  if (!scheme.empty()) url += scheme + "://";
  const Http::UriAuthority authority = uri.GetAuthority();
  // A password alone is enough to write user info: an empty name with password pw gives ":pw@"
  // before the host.
  if (!authority.userName.empty() || !authority.password.empty()) {
    url += authority.userName;
    if (!authority.password.empty()) url += ":" + authority.password;
    url += "@";
  }
  url += authority.host;
  if (authority.port != 0) url += ":" + std::to_string(authority.port);
  url += uri.GetPath().path;
  const std::string query = uri.GetQuery();
  if (!query.empty()) url += "?" + query;
  const std::string fragment = uri.GetFragment();
  if (!fragment.empty()) url += "#" + fragment;
  return url;
}

SentRequest Capture(const Http::Request& request, Http::Client::Session* session) {
  SentRequest sent;
  sent.session = session;
  sent.method = request.GetMethod();
  sent.version = request.GetVersion();
  sent.id = request.GetId();
  sent.url = RebuildUrl(request.GetUri());
  HeaderCollector collector;
  request.GetHeaders().Visit(collector);
  sent.headers = std::move(collector.headers);
  CaptureStream stream;
  CaptureHandler handler;
  // The body has to finish within this call, because stream and handler are locals. CaptureStream
  // does its part by completing every write before WriteAsync returns.
  const std::shared_ptr<Http::Async::Job> job = request.GetBody().AsyncWrite(stream, handler);
  sent.body = stream.Bytes();
  // A write that never reported back counts as failed too, not just one that completed with an
  // error.
  sent.bodyWriteFailed = !handler.completed || handler.failed;
  return sent;
}

// Ends one exchange; the taken request goes first, since a copied request may
// borrow bytes that the waiting side frees once it is released.
void Complete(const Reply& reply, std::unique_ptr<Http::Request> taken,
              std::unique_ptr<Http::Response>& response, Http::Async::ActionHandler& handler) {
  taken.reset();
  switch (reply.kind) {
    case Reply::Kind::kResponse:
      // The response must be in its holder before OnComplete runs, since the waiting side may read
      // it as soon as it wakes.
      response = std::make_unique<FakeResponse>(reply);
      handler.OnComplete(Common::Error());
      break;
    case Reply::Kind::kFailure:
      handler.OnComplete(MakeFailure(reply.failure));
      break;
    // Reports success and leaves the response holder untouched. The two throwing kinds do not get
    // this far, as Send has thrown before calling Complete.
    default:
      handler.OnComplete(Common::Error());
      break;
  }
}

class FakeSession : public Http::Client::Session {
 public:
  std::shared_ptr<Http::Async::Job> Send(std::unique_ptr<Http::Request>& request,
                                         std::unique_ptr<Http::Response>& response,
                                         Http::Async::ActionHandler& handler) override {
    SentRequest sent;
    if (request) sent = Capture(*request, this);
    // Set here as well because Capture is skipped for a null request, which is recorded all the
    // same.
    sent.session = this;
    Reply reply = Detail::RecordRequest(std::move(sent));
    // Both throws come after the request has been recorded and before it is moved, so the call
    // shows up in the records while the caller still holds the request.
    if (reply.kind == Reply::Kind::kThrowError) throw MakeFailure(reply.failure);
    if (reply.kind == Reply::Kind::kThrowRuntimeError) throw std::runtime_error(reply.what);
    std::unique_ptr<Http::Request> taken;
    // Without takeRequest, taken stays null and the request remains in the caller's holder, so the
    // reset in Complete frees nothing.
    if (reply.takeRequest) taken = std::move(request);
    if (reply.completion == Reply::Completion::kInline) {
      Complete(reply, std::move(taken), response, handler);
    } else {
      // The thread gets its own copy of the reply and owns the taken request, but it holds only
      // references to response and handler. The caller must keep both alive until the handler has
      // been completed.
      Detail::AddCompletionThread(std::thread(
          [reply, &response, &handler](std::unique_ptr<Http::Request> owned) {
            Complete(reply, std::move(owned), response, handler);
          },
          std::move(taken)));
    }
    return std::make_shared<FakeJob>();
  }
};

}  // namespace

namespace Detail {
std::unique_ptr<Http::Client::Session> MakeSession() { return std::make_unique<FakeSession>(); }
}  // namespace Detail
}  // namespace FakeHttp
