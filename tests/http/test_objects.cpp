// The tests' request objects. The body writes itself through the stream as a body
// of the account server library does: WriteAsync, then the handler's report.
#include "test_objects.h"

#include <cstring>

namespace HttpTest {
namespace {

// Stores request parts for the tests and plays the body's side of an asynchronous write. A body
// keeps its pieces twice, as blocks for the stream and as joined text for direct reading.
// AsyncWrite either reports to the handler at once or gives the blocks to the stream, whose
// completion a Forwarder passes back to that handler. The job it returns ignores Cancel, so a
// write cannot be stopped through it.
class FinishedJob : public Http::Async::Job {
 public:
  void Cancel() override {}
};

// Holds the handler by reference, so the handler must outlive the write. The Forwarder itself
// lives as long as someone shares it.
class Forwarder : public Http::Streams::AsyncWriteHandler {
 public:
  explicit Forwarder(Http::Async::ActionHandler& handler) : handler_(handler) {}
  void OnWriteComplete(const Common::Error& error) override { handler_.OnComplete(error); }

 private:
  Http::Async::ActionHandler& handler_;
};

Http::Block MakeBlock(const std::string& text) {
  // The array deleter matches new[]. The extra byte is not counted in the block: "ok" allocates 3
  // bytes and reports 2.
  std::shared_ptr<uint8_t> bytes(new uint8_t[text.size() + 1], std::default_delete<uint8_t[]>());
  std::memcpy(bytes.get(), text.data(), text.size());
  Http::Block block;
  block.data = bytes;
  block.size = block.capacity = static_cast<uint32_t>(text.size());
  return block;
}

}  // namespace

void TestHeaders::Visit(Http::HeaderVisitor& visitor) const {
  for (const auto& field : fields_) visitor.OnHeader(field.first, field.second);
}

bool TestHeaders::Get(const std::string& name, std::string& value) const {
  // The lookup is exact, so "host" does not find "Host". On a miss the caller's value stays as it
  // was.
  auto found = fields_.find(name);
  if (found == fields_.end()) return false;
  value = found->second;
  return true;
}

void TestHeaders::Set(const std::string& name, const std::string& value) { fields_[name] = value; }

bool TestHeaders::Add(const std::string& name, const std::string& value) {
  // Unlike Set, this keeps an existing value and returns false for a duplicate name.
  return fields_.emplace(name, value).second;
}

void TestUri::AppendQuery(const std::string& parameter) {
  // "a=1" followed by "b=2" gives "a=1&b=2"; nothing is escaped.
  if (!query_.empty()) query_ += "&";
  query_ += parameter;
}

TestBody::TestBody(const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    // An empty piece still makes a block, so {""} goes through the stream with size 0, while {}
    // does not.
    blocks_.push_back(MakeBlock(piece));
    joined_ += piece;
  }
}

std::unique_ptr<TestBody> TestBody::Failing(const Common::Error& failure) {
  auto body = std::make_unique<TestBody>();
  body->failure_ = failure;
  return body;
}

const uint8_t* TestBody::Data(uint32_t) const {
  return blocks_.empty() ? nullptr : reinterpret_cast<const uint8_t*>(joined_.data());
}

uint32_t TestBody::Size() const { return static_cast<uint32_t>(joined_.size()); }

std::shared_ptr<Http::Async::Job> TestBody::AsyncWrite(Http::Streams::AsyncOutputStream& stream,
                                                       Http::Async::ActionHandler& handler) {
  auto job = std::make_shared<FinishedJob>();
  // Here and in the empty case the handler is called before AsyncWrite returns, so the caller
  // hears of completion before it holds the job.
  if (failure_.IsFailure()) {
    handler.OnComplete(failure_);
  } else if (blocks_.empty()) {
    handler.OnComplete(Common::Error());
  } else {
    stream.WriteAsync(blocks_, std::make_shared<Forwarder>(handler));
  }
  return job;
}

TestRequest::TestRequest() : body_(std::make_unique<TestBody>()) {}

void TestRequest::SetBody(std::unique_ptr<Http::Body>& body) {
  if (!body) body = std::make_unique<TestBody>();
  // A caller may wrap the body already held here. Moving it in would delete the object just kept,
  // so the second owner lets go instead. On either path the caller's pointer ends up null.
  if (body.get() == body_.get()) {
    body.release();
  } else {
    body_ = std::move(body);
  }
}

std::unique_ptr<TestRequest> MakeRequest(Http::Method method, uint16_t port,
                                         const std::string& path, const std::string& query,
                                         const std::string& scheme, const std::string& host) {
  auto request = std::make_unique<TestRequest>();
  request->SetMethod(method);
  request->GetUri().SetScheme(scheme);
  Http::UriAuthority authority;
  authority.host = host;
  authority.port = port;
  request->GetUri().SetAuthority(authority);
  Http::UriPath uriPath;
  uriPath.path = path;
  request->GetUri().SetPath(uriPath);
  request->GetUri().SetQuery(query);
  return request;
}

void SetBodyText(TestRequest& request, const std::vector<std::string>& pieces) {
  // Declared with the base type because SetBody takes a reference to a unique_ptr of Http::Body,
  // which a unique_ptr of TestBody cannot bind to.
  std::unique_ptr<Http::Body> body = std::make_unique<TestBody>(pieces);
  request.SetBody(body);
}

}  // namespace HttpTest
