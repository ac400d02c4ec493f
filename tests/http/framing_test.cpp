// Answers whose framing is malformed or ambiguous fail the exchange as malformed
// instead of libcurl picking one reading: conflicting Content-Length values, and
// a first header line folded onto the status line.
#include <gtest/gtest.h>

#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::RawServer;
using TestSupport::WriteThenClose;

class FramingTest : public LibHttpTest {};

TEST_F(FramingTest, ConflictingOrFoldedHeadersAreMalformedAnswers) {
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
    RawServer server(WriteThenClose("HTTP/1.1 200 OK\r\n" + c.head + "\r\nhello"));
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/framed"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    if (c.code != 0) {
      EXPECT_FALSE(outcome.response);
      EXPECT_EQ(TextParameter(outcome.error, "url"),
                "http://127.0.0.1:" + std::to_string(server.Port()) + "/framed");
    } else if (outcome.response) {
      EXPECT_EQ(BodyText(*outcome.response), "hello");
    }
  }
}

}  // namespace
}  // namespace HttpTest
