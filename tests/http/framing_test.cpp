// Answers whose framing is malformed or ambiguous fail the exchange as malformed
// instead of libcurl picking one reading: conflicting Content-Length values, a
// first header line folded onto the status line, and a status line without a
// three-digit code (which libcurl versions read differently).
#include <gtest/gtest.h>

#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::RawServer;
using TestSupport::WriteThenClose;

// A local server writes a raw answer byte for byte and closes, and the test compares the error
// code that Send reports with the one in the table; 0 stands for success. Well-formed neighbours
// sit beside the malformed answers, so a check that is too strict fails as surely as one that is
// too lax. The session is shared by a whole table while each case gets its own server, so a
// refused answer must not spoil the exchanges after it.
class FramingTest : public LibHttpTest {};

TEST_F(FramingTest, ConflictingOrFoldedHeadersAreMalformedAnswers) {
  // The body is 5 bytes long, so a client that settled on the length 5 would report success, and
  // one that settled on 6 would miss a byte. Both orders are listed so that neither taking the
  // first value nor taking the last can pass. Repeating one value, on two lines or in a list,
  // leaves no doubt and is accepted.
  struct Case {
    const char* name;
    std::string head;  // the body "hello" follows
    uint32_t code;
  } const cases[] = {
      {"two lengths that differ", "Content-Length: 5\r\nContent-Length: 6\r\n",
       Code::kMalformedAnswer},
      {"two lengths that differ, the longer first", "Content-Length: 6\r\nContent-Length: 5\r\n",
       Code::kMalformedAnswer},
      {"a list of different lengths", "Content-Length: 5, 6\r\n", Code::kMalformedAnswer},
      {"a list that differs from an earlier line", "Content-Length: 5\r\ncontent-length: 5,6\r\n",
       Code::kMalformedAnswer},
      {"folded first header line", " X-Folded: 1\r\nContent-Length: 5\r\n", Code::kMalformedAnswer},
      {"folded first header line, tab", "\tX-Folded: 1\r\nContent-Length: 5\r\n",
       Code::kMalformedAnswer},
      {"folded first header line without a colon", " x\r\n y\r\nContent-Length: 5\r\n",
       Code::kMalformedAnswer},
      {"the same length twice", "Content-Length: 5\r\nContent-Length: 5\r\n", 0},
      {"a list of the same length", "Content-Length: 5, 5\r\n", 0},
      {"one length", "Content-Length: 5\r\n", 0},
  };
  StartClient();
  SessionPtr session = CreateSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The head follows the status line directly, so a head that starts with a space or tab reads
    // as a continuation of that line. The extra line break ends the headers.
    RawServer server(WriteThenClose("HTTP/1.1 200 OK\r\n" + c.head + "\r\nhello"));
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/framed"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    // An accepted case that fails has no response to read; the code check above has already
    // reported it, so the body check is skipped.
    if (c.code != 0) {
      EXPECT_FALSE(outcome.response);
      EXPECT_EQ(TextParameter(outcome.error, "url"),
                "http://127.0.0.1:" + std::to_string(server.Port()) + "/framed");
    } else if (outcome.response) {
      EXPECT_EQ(BodyText(*outcome.response), "hello");
    }
  }
}

TEST_F(FramingTest, AStatusCodeIsExactlyThreeDigits) {
  // The refused lines have too many or too few digits, a letter in or right after the code, a
  // second space before it, or no code at all. The accepted ones show that the reason phrase may
  // be absent, that HTTP/1.0 is fine, and that a 404 is an answer and not a failed exchange.
  struct Case {
    const char* statusLine;
    uint32_t code;
  } const cases[] = {
      {"HTTP/1.1 20000 OK", Code::kMalformedAnswer},
      {"HTTP/1.1 2000 OK", Code::kMalformedAnswer},
      {"HTTP/1.1 20 OK", Code::kMalformedAnswer},
      {"HTTP/1.1 200OK", Code::kMalformedAnswer},
      {"HTTP/1.1 2x0 OK", Code::kMalformedAnswer},
      {"HTTP/1.1  200 OK", Code::kMalformedAnswer},
      {"HTTP/1.1 OK", Code::kMalformedAnswer},
      {"HTTP/1.1 200 OK", 0},
      {"HTTP/1.1 200", 0},
      {"HTTP/1.0 404 Not Found", 0},
  };
  StartClient();
  SessionPtr session = CreateSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statusLine);
    // The rest of the answer is complete and its length correct, so only the status line can cause
    // a refusal.
    RawServer server(
        WriteThenClose(std::string(c.statusLine) + "\r\nContent-Length: 5\r\n\r\nhello"));
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/status"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    EXPECT_EQ(c.code == 0, outcome.response != nullptr);
  }
}

TEST_F(FramingTest, AnInterimAnswerWithABadCodeIsMalformedToo) {
  StartClient();
  SessionPtr session = CreateSession();
  // A sound 200 answer follows the interim one, so checking only the final status line would let
  // the four-digit code through.
  RawServer server(WriteThenClose(
      "HTTP/1.1 1000 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/interim"));
  EXPECT_EQ(outcome.error.GetCode(), Code::kMalformedAnswer) << Message(outcome.error);
}

}  // namespace
}  // namespace HttpTest
