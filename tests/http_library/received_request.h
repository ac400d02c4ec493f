// A request as the loopback server read it, split into request line, headers
// (names in lower case) and body.
#ifndef TESTS_HTTP_LIBRARY_RECEIVED_REQUEST_H
#define TESTS_HTTP_LIBRARY_RECEIVED_REQUEST_H

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace HttpTest {

// Splits a raw HTTP request into parts that tests can compare: ParseReceived cuts at the blank
// line, then walks the head line by line and fills the struct.
struct ReceivedRequest {
  std::string requestLine;
  std::map<std::string, std::string> headers;
  std::string body;
};

// The raw text must contain the blank line that ends the head.
inline ReceivedRequest ParseReceived(const std::string& raw) {
  ReceivedRequest parsed;
  size_t headEnd = raw.find("\r\n\r\n");
  // Keeps the last header's line end, so the loop finds one for every line.
  std::string head = raw.substr(0, headEnd + 2);
  parsed.body = raw.substr(headEnd + 4);
  size_t lineEnd = head.find("\r\n");
  parsed.requestLine = head.substr(0, lineEnd);
  for (size_t at = lineEnd + 2; at < head.size();) {
    size_t end = head.find("\r\n", at);
    std::string line = head.substr(at, end - at);
    size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t value = line.find_first_not_of(' ', colon + 1);
    // A repeated name keeps its last value; a header without one gives an empty string.
    parsed.headers[name] = value == std::string::npos ? "" : line.substr(value);
    at = end + 2;
  }
  return parsed;
}

}  // namespace HttpTest

#endif  // TESTS_HTTP_LIBRARY_RECEIVED_REQUEST_H
