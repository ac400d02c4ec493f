// The response libhttp hands to the caller: status line, headers and the received
// body bytes, all held in memory.
#ifndef HTTP_RECEIVED_RESPONSE_H
#define HTTP_RECEIVED_RESPONSE_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "header_fields.h"
#include "http/http_library.h"

namespace Http {
namespace Library {

// Kept as the raw field lines libcurl delivered and split into fields on first
// use: most callers never look at the response headers.
class ReceivedHeaders : public Headers {
 public:
  ReceivedHeaders() = default;
  // rawLines: the field lines of one header section, each with its line end.
  explicit ReceivedHeaders(std::string rawLines) : raw_(std::move(rawLines)) {}
  void Visit(HeaderVisitor& visitor) const override;
  bool Get(const std::string& name, std::string& value) const override;
  void Set(const std::string& name, const std::string& value) override;
  bool Add(const std::string& name, const std::string& value) override;

 private:
  using FieldMap = HeaderFieldMap;
  // Splits the raw lines once; safe from several readers at once.
  FieldMap& Fields() const;

  mutable std::string raw_;  // emptied once split
  mutable std::once_flag split_;
  mutable FieldMap fields_;
};

// The received bytes as one block, held in place: callers read them through Data
// and Size, and only a write to a stream needs bytes that may outlive the body.
class ReceivedBody : public Body {
 public:
  explicit ReceivedBody(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool IsBuffered() const override { return true; }
  // Null when no byte was received.
  const uint8_t* Data(uint32_t n) const override;
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  std::shared_ptr<Async::Job> AsyncWrite(Streams::AsyncOutputStream& stream,
                                         Async::ActionHandler& handler) override;

 private:
  const std::vector<uint8_t> bytes_;
};

struct StatusLine {
  uint16_t code = 0;
  Version version = Version::Http11;
  std::string reason;
};

class ReceivedResponse : public Response {
 public:
  // rawHeaderLines as ReceivedHeaders takes them.
  ReceivedResponse(StatusLine status, std::string rawHeaderLines, std::vector<uint8_t> body);
  uint16_t GetStatusCode() const override { return status_.code; }
  Version GetVersion() const override { return status_.version; }
  std::string GetReason() const override { return status_.reason; }
  const Headers& GetHeaders() const override { return headers_; }
  Body* GetBody() const override { return &body_; }

 private:
  // Held in place rather than allocated apart.
  StatusLine status_;
  ReceivedHeaders headers_;
  mutable ReceivedBody body_;  // the interface hands the body out from a const response
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_RECEIVED_RESPONSE_H
