// Parsing of the header lines libcurl passes on, and the body byte sink.
#include "response_collector.h"

#include <string_view>
#include <utility>

#include "header_fields.h"

namespace Http {
namespace Library {
namespace {

constexpr size_t kHeaderReserve = 512;

}  // namespace

void ResponseCollector::OnHeaderLine(const char* data, size_t size) {
  if (size >= 5 && std::char_traits<char>::compare(data, "HTTP/", 5) == 0) {
    OnStatusLine(std::string_view(data, size));
  } else {
    // One block for the whole section instead of growing it line by line.
    if (headerLines_.capacity() < kHeaderReserve) headerLines_.reserve(kHeaderReserve);
    headerLines_.append(data, size);
  }
}

void ResponseCollector::OnStatusLine(std::string_view line) {
  headerLines_.clear();
  status_ = StatusLine();
  status_.version = line.compare(0, 8, "HTTP/1.0") == 0 ? Version::Http10 : Version::Http11;
  // "HTTP/1.1 200 OK": the reason is everything after the second space.
  size_t codeStart = line.find(' ');
  size_t reasonStart =
      codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
  if (reasonStart != std::string_view::npos) {
    status_.reason = std::string(TrimBlanks(line.substr(reasonStart + 1)));
  }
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
    collector->OnHeaderLine(data, size * count);
    return size * count;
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
