// The wire trace's lines from libcurl's pieces of verbose output: prefixes, line
// ends, replaced secrets, escaped control characters and what is never written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire_trace.h"

namespace {

using Http::Library::WireTrace::FormatLines;
using Lines = std::vector<std::string>;

// Runs a table of verbose pieces through FormatLines and compares the lines that come back. Each
// row pairs a libcurl info type and its raw bytes with the expected lines, so a further rule is
// covered by adding a row. Format hands the string over as pointer and length, the form in which
// libcurl's debug callback delivers data. An empty list means that nothing may be written for the
// piece.
Lines Format(curl_infotype type, const std::string& data) {
  return FormatLines(type, data.data(), data.size());
}

TEST(WireTraceLinesTest, EachPieceBecomesItsPrefixedLines) {
  struct Case {
    const char* name;
    curl_infotype type;
    std::string data;
    Lines lines;
  };
  // In "proxy-AUTHORIZATION:Basic dTpw" the name keeps its case, one blank follows the colon and
  // the scheme word stays, while dTpw is replaced. The folded line has two blanks after "<", one
  // from the prefix and one from the line itself. Byte 0x1B becomes the four characters \x1B, so
  // the expected literal doubles the backslash.
  const std::vector<Case> cases = {
      {"info line", CURLINFO_TEXT, "Connected to 127.0.0.1\n", {"* Connected to 127.0.0.1"}},
      {"info without a line end", CURLINFO_TEXT, "Trying", {"* Trying"}},
      {"request head, whole",
       CURLINFO_HEADER_OUT,
       "GET /a HTTP/1.1\r\nHost: h\r\n\r\n",
       {"> GET /a HTTP/1.1", "> Host: h", "> "}},
      {"the body after a request head is left out",
       CURLINFO_HEADER_OUT,
       "POST /t HTTP/1.1\r\nContent-Length: 9\r\n\r\nsecret=x\n",
       {"> POST /t HTTP/1.1", "> Content-Length: 9", "> "}},
      {"answer line",
       CURLINFO_HEADER_IN,
       "HTTP/1.1 404 Not Found\r\n",
       {"< HTTP/1.1 404 Not Found"}},
      {"end of an answer head", CURLINFO_HEADER_IN, "\r\n", {"< "}},
      {"bearer token",
       CURLINFO_HEADER_OUT,
       "Authorization: Bearer abc\r\n",
       {"> Authorization: Bearer [redacted]"}},
      {"credentials without a scheme word",
       CURLINFO_HEADER_OUT,
       "Authorization: abc\r\n",
       {"> Authorization: [redacted]"}},
      {"names in any case",
       CURLINFO_HEADER_OUT,
       "proxy-AUTHORIZATION:Basic dTpw\r\n",
       {"> proxy-AUTHORIZATION: Basic [redacted]"}},
      {"cookie", CURLINFO_HEADER_OUT, "Cookie: a=1; b=2\r\n", {"> Cookie: [redacted]"}},
      {"blanks before the colon",
       CURLINFO_HEADER_IN,
       "Set-Cookie \t: id=7\r\n",
       {"< Set-Cookie: [redacted]"}},
      {"set-cookie",
       CURLINFO_HEADER_IN,
       "set-cookie: id=7; Path=/\r\n",
       {"< set-cookie: [redacted]"}},
      {"a folded line may continue a cookie", CURLINFO_HEADER_IN, " more=8\r\n", {"<  [redacted]"}},
      {"other fields are kept",
       CURLINFO_HEADER_IN,
       "X-Authorization-Hint: kept\r\n",
       {"< X-Authorization-Hint: kept"}},
      {"control characters",
       CURLINFO_HEADER_IN,
       "X-Odd: a\x1b[2Jb\x7f\r\n",
       {"< X-Odd: a\\x1B[2Jb\\x7F"}},
      {"answer body", CURLINFO_DATA_IN, "{\"access_token\":\"t\"}", {}},
      {"request body", CURLINFO_DATA_OUT, "client_secret=s", {}},
      {"TLS data", CURLINFO_SSL_DATA_IN, std::string("\x16\x03\x01", 3), {}},
  };
  for (const Case& c : cases) {
    // Every row fails at the same source line, so the row's name has to go into the message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format(c.type, c.data), c.lines);
  }
}

}  // namespace
