// Response, headers and body objects of a completed exchange.
#include "received_response.h"

#include <utility>

#include "finished_job.h"

namespace Http {
namespace Library {
namespace {

// Hands a stream's write outcome on to the body writer's handler.
class WriteForwarder : public Streams::AsyncWriteHandler {
 public:
  explicit WriteForwarder(Async::ActionHandler& handler) : handler_(handler) {}
  void OnWriteComplete(const Common::Error& error) override { handler_.OnComplete(error); }

 private:
  Async::ActionHandler& handler_;
};

}  // namespace

void ReceivedHeaders::Visit(HeaderVisitor& visitor) const {
  for (const auto& field : Fields()) visitor.OnHeader(field.first, field.second);
}

bool ReceivedHeaders::Get(const std::string& name, std::string& value) const {
  const FieldMap& fields = Fields();
  auto found = fields.find(name);
  if (found == fields.end()) return false;
  value = found->second;
  return true;
}

void ReceivedHeaders::Set(const std::string& name, const std::string& value) {
  Fields()[name] = value;
}

bool ReceivedHeaders::Add(const std::string& name, const std::string& value) {
  return Fields().emplace(name, value).second;
}

ReceivedHeaders::FieldMap& ReceivedHeaders::Fields() const {
  std::call_once(split_, [this] {
    SplitFieldLines(raw_, fields_);
    raw_.clear();
    raw_.shrink_to_fit();
  });
  return fields_;
}

const uint8_t* ReceivedBody::Data(uint32_t) const {
  return bytes_.empty() ? nullptr : bytes_.data();
}

std::shared_ptr<Async::Job> ReceivedBody::AsyncWrite(Streams::AsyncOutputStream& stream,
                                                     Async::ActionHandler& handler) {
  auto job = std::make_shared<FinishedJob>();
  if (bytes_.empty()) {
    handler.OnComplete(Common::Error());
    return job;
  }
  // The block owns a copy, so it may outlive this body; responses are rarely
  // written out, so only a write pays for the copy.
  auto copy = std::make_shared<const std::vector<uint8_t>>(bytes_);
  Block block;
  block.data = std::shared_ptr<const uint8_t>(copy, copy->data());
  block.size = block.capacity = Size();
  stream.WriteAsync(BlockList{block}, std::make_shared<WriteForwarder>(handler));
  return job;
}

ReceivedResponse::ReceivedResponse(StatusLine status, std::string rawHeaderLines,
                                   std::vector<uint8_t> body)
    : status_(std::move(status)), headers_(std::move(rawHeaderLines)), body_(std::move(body)) {}

}  // namespace Library
}  // namespace Http
