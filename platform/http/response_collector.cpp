// Parsing of the header lines libcurl passes on, and the body byte sink.
#include "response_collector.h"

#include <utility>

namespace Http {
namespace Library {
namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

void ResponseCollector::OnHeaderLine(const char* data, size_t size) {
  std::string line(data, size);
  if (line.compare(0, 5, "HTTP/") == 0) {
    OnStatusLine(line);
  } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
    // An obsolete folded line continues the previous field.
    if (!lastName_.empty()) headers_->Append(lastName_, Trim(line));
  } else {
    OnField(line);
  }
}

void ResponseCollector::OnStatusLine(const std::string& line) {
  headers_->Clear();
  lastName_.clear();
  status_ = StatusLine();
  status_.version = line.compare(0, 8, "HTTP/1.0") == 0 ? Version::Http10 : Version::Http11;
  // "HTTP/1.1 200 OK": the reason is everything after the second space.
  size_t codeStart = line.find(' ');
  size_t reasonStart = codeStart == std::string::npos ? codeStart : line.find(' ', codeStart + 1);
  if (reasonStart != std::string::npos) status_.reason = Trim(line.substr(reasonStart + 1));
}

void ResponseCollector::OnField(const std::string& line) {
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return;
  lastName_ = Trim(line.substr(0, colon));
  headers_->Append(lastName_, Trim(line.substr(colon + 1)));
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
  headers_->Clear();
  lastName_.clear();
  body_.clear();
}

std::unique_ptr<ReceivedResponse> ResponseCollector::TakeResponse(uint16_t statusCode) {
  status_.code = statusCode;
  auto response =
      std::make_unique<ReceivedResponse>(std::move(status_), std::move(headers_), std::move(body_));
  headers_ = std::make_unique<ReceivedHeaders>();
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
