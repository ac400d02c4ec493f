// An HTTP response held in memory, for fuzz targets that hand canned server bytes
// to the response readers without a network.
#ifndef FUZZ_MEMORY_RESPONSE_H
#define FUZZ_MEMORY_RESPONSE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "http/http_library.h"

namespace Fuzz {

// A buffered body over its own copy of the bytes; empty means no block at all.
class MemoryBody : public Http::Body {
 public:
  explicit MemoryBody(std::string bytes) : bytes_(std::move(bytes)) {}

  bool IsBuffered() const override { return true; }
  const uint8_t* Data(uint32_t) const override {
    return bytes_.empty() ? nullptr : reinterpret_cast<const uint8_t*>(bytes_.data());
  }
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  // Response bodies are only read, never written to a stream.
  std::shared_ptr<Http::Async::Job> AsyncWrite(Http::Streams::AsyncOutputStream&,
                                               Http::Async::ActionHandler&) override {
    return nullptr;
  }

 private:
  std::string bytes_;
};

class MemoryHeaders : public Http::Headers {
 public:
  void Visit(Http::HeaderVisitor& visitor) const override {
    for (const auto& [name, value] : map_) visitor.OnHeader(name, value);
  }
  bool Get(const std::string& name, std::string& value) const override {
    auto found = map_.find(name);
    if (found == map_.end()) return false;
    value = found->second;
    return true;
  }
  void Set(const std::string& name, const std::string& value) override { map_[name] = value; }
  bool Add(const std::string& name, const std::string& value) override {
    return map_.emplace(name, value).second;
  }

 private:
  std::map<std::string, std::string> map_;
};

class MemoryResponse : public Http::Response {
 public:
  MemoryResponse(uint16_t status, std::string body) : status_(status), body_(std::move(body)) {}

  uint16_t GetStatusCode() const override { return status_; }
  Http::Version GetVersion() const override { return Http::Version::Http11; }
  std::string GetReason() const override { return std::string(); }
  const Http::Headers& GetHeaders() const override { return headers_; }
  Http::Body* GetBody() const override { return &body_; }

 private:
  uint16_t status_;
  mutable MemoryBody body_;
  MemoryHeaders headers_;
};

}  // namespace Fuzz

#endif  // FUZZ_MEMORY_RESPONSE_H
