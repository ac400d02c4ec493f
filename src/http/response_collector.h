// Gathers what libcurl delivers for one exchange (status lines, header lines, body
// bytes) and enforces the response body limit while receiving. Field lines are kept
// as received; the response splits them when someone asks.
#ifndef HTTP_RESPONSE_COLLECTOR_H
#define HTTP_RESPONSE_COLLECTOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keep_alive_hint.h"
#include "received_response.h"

namespace Http {
namespace Library {

class ResponseCollector {
 public:
  explicit ResponseCollector(uint64_t bodyLimit) : bodyLimit_(bodyLimit) {}

  // One raw header line with its line end. A status line starts a new header
  // section, so interim (1xx) responses leave nothing behind. False when the
  // answer is malformed; libcurl then aborts the transfer.
  bool OnHeaderLine(const char* data, size_t size);
  // False when the bytes would exceed the limit; libcurl then aborts the transfer.
  bool OnBodyBytes(const char* data, size_t size);
  bool BodyTooLarge() const { return bodyTooLarge_; }
  // True when a callback failed (out of memory) and aborted the transfer.
  bool Faulted() const { return faulted_; }
  // True when the framing was malformed or ambiguous (see kMalformedAnswer).
  bool Malformed() const { return malformed_; }
  // True when a status line's code is not three digits.
  bool BadStatusLine() const { return badStatusLine_; }
  // What the latest header section's Keep-Alive field said.
  const KeepAliveHint& KeepAlive() const { return keepAlive_; }
  // True once a status line arrived in this attempt.
  bool SawStatusLine() const { return sawStatus_; }
  // True after a status line and before any field line of its section.
  bool AtFirstFieldLine() const { return sawStatus_ && headerLines_.empty(); }
  // Forgets everything, for a new attempt.
  void Reset();
  std::unique_ptr<ReceivedResponse> TakeResponse(uint16_t statusCode);

  static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);

 private:
  // False, and the answer malformed, when the code is not three digits.
  bool OnStatusLine(std::string_view line);
  bool OnFieldLine(std::string_view line);

  uint64_t bodyLimit_;
  bool bodyTooLarge_ = false;
  bool faulted_ = false;
  bool malformed_ = false;
  bool badStatusLine_ = false;
  bool sawStatus_ = false;
  StatusLine status_;
  std::string contentLength_;  // the section's Content-Length value, empty before one
  KeepAliveHint keepAlive_;
  std::string headerLines_;  // the field lines of the latest section, as received
  std::vector<uint8_t> body_;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_RESPONSE_COLLECTOR_H
