// Parsing of the header lines libcurl passes on, and the body byte sink.
#include "response_collector.h"

#include <strings.h>

#include <string_view>
#include <utility>

#include "header_fields.h"

namespace Http {
namespace Library {
namespace {

constexpr size_t kHeaderReserve = 512;
constexpr std::string_view kContentLength = "content-length:";
constexpr std::string_view kKeepAlive = "keep-alive:";

bool IsField(std::string_view line, std::string_view name) {
  // The colon's place rules out almost every other field before the comparison.
  return line.size() >= name.size() && line[name.size() - 1] == ':' &&
         strncasecmp(line.data(), name.data(), name.size()) == 0;
}

// RFC 9112 section 6.3: differing lengths leave the end of the body open, so
// every value, in one line's list or over several lines, must be the same.
bool SameLengths(std::string_view list, std::string& known) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view value = TrimBlanks(list.substr(0, comma));
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    if (known.empty()) {
      known = std::string(value);
    } else if (value != known) {
      return false;
    }
  }
  return true;
}

// RFC 9112 section 4: the version, one space, a three-digit code, then a space
// before the reason or the end of the line. libcurl's own check of the code
// differs between versions (8.14 reads "20000" as 200), so ours decides.
// space: where the version ends.
bool WellFormedStatusLine(std::string_view line, size_t space) {
  if (space == std::string_view::npos || line.size() < space + 4) return false;
  for (size_t digit = space + 1; digit <= space + 3; ++digit) {
    if (line[digit] < '0' || line[digit] > '9') return false;
  }
  if (line.size() == space + 4) return true;
  char after = line[space + 4];
  return after == ' ' || after == '\r' || after == '\n';
}

}  // namespace

bool ResponseCollector::OnHeaderLine(const char* data, size_t size) {
  if (size >= 5 && std::char_traits<char>::compare(data, "HTTP/", 5) == 0) {
    return OnStatusLine(std::string_view(data, size));
  }
  return OnFieldLine(std::string_view(data, size));
}

bool ResponseCollector::OnFieldLine(std::string_view line) {
  // A fold with no field before it continues the status line (RFC 9112 section
  // 5.2 allows it nowhere there).
  const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
  if ((folded && headerLines_.empty()) ||
      (IsField(line, kContentLength) &&
       !SameLengths(line.substr(kContentLength.size()), contentLength_))) {
    malformed_ = true;
    return false;
  }
  if (IsField(line, kKeepAlive)) keepAlive_ = KeepAliveHint::Parse(line.substr(kKeepAlive.size()));
  // One block for the whole section instead of growing it line by line.
  if (headerLines_.capacity() < kHeaderReserve) headerLines_.reserve(kHeaderReserve);
  headerLines_.append(line.data(), line.size());
  return true;
}

bool ResponseCollector::OnStatusLine(std::string_view line) {
  const size_t codeStart = line.find(' ');
  if (!WellFormedStatusLine(line, codeStart)) {
    badStatusLine_ = true;
    return false;
  }
  headerLines_.clear();
  contentLength_.clear();
  keepAlive_ = KeepAliveHint();
  sawStatus_ = true;
  status_ = StatusLine();
  status_.version = line.compare(0, 8, "HTTP/1.0") == 0 ? Version::Http10 : Version::Http11;
  // "HTTP/1.1 200 OK": the reason is everything after the code's space.
  const size_t reasonSpace = codeStart + 4;
  if (line.size() > reasonSpace && line[reasonSpace] == ' ') {
    status_.reason = std::string(TrimBlanks(line.substr(reasonSpace + 1)));
  }
  return true;
}

bool ResponseCollector::OnBodyBytes(const char* data, size_t size) {
  if (body_.size() + size > bodyLimit_) {
    bodyTooLarge_ = true;
    return false;
  }
  body_.insert(body_.end(), data, data + size);
  return true;
}

void ResponseCollector::Reset() {
  bodyTooLarge_ = false;
  faulted_ = false;
  malformed_ = false;
  badStatusLine_ = false;
  sawStatus_ = false;
  contentLength_.clear();
  keepAlive_ = KeepAliveHint();
  status_ = StatusLine();
  headerLines_.clear();
  body_.clear();
}

std::unique_ptr<ReceivedResponse> ResponseCollector::TakeResponse(uint16_t statusCode) {
  status_.code = statusCode;
  auto response = std::make_unique<ReceivedResponse>(std::move(status_), std::move(headerLines_),
                                                     std::move(body_));
  Reset();
  return response;
}

// No exception may cross libcurl: a fault aborts the transfer instead.
size_t ResponseCollector::HeaderCallback(char* data, size_t size, size_t count, void* self) {
  auto* collector = static_cast<ResponseCollector*>(self);
  try {
    return collector->OnHeaderLine(data, size * count) ? size * count : 0;
  } catch (...) {
    collector->faulted_ = true;
    return 0;
  }
}

size_t ResponseCollector::WriteCallback(char* data, size_t size, size_t count, void* self) {
  auto* collector = static_cast<ResponseCollector*>(self);
  try {
    return collector->OnBodyBytes(data, size * count) ? size * count : 0;
  } catch (...) {
    collector->faulted_ = true;
    return 0;
  }
}

}  // namespace Library
}  // namespace Http
