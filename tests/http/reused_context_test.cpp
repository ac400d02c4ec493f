// Responses that libcurl mishandles on an easy handle that has done a transfer
// before: a first header line that is a folded continuation once made it read the
// previous response's freed last header. Every exchange must be safe whatever the
// previous one on the same pooled context received (run it under AddressSanitizer).
#include <gtest/gtest.h>

#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;

class ReusedContextTest : public LibHttpTest {};

struct FoldedCase {
  const char* name;
  std::string reply;
};

TEST_F(ReusedContextTest, FoldedFirstHeaderAfterANormalResponseOnTheSameConnection) {
  const FoldedCase cases[] = {
      {"space, body to close", "HTTP/1.1 200 OK\r\n A: 2\r\n\r\n"},
      {"tab, then a length", "HTTP/1.1 200 OK\r\n\tA: 2\r\nContent-Length: 2\r\n\r\nok"},
      {"two folds", "HTTP/1.1 204 No Content\r\n x\r\n y\r\n\r\n"},
  };
  StartClient();
  for (const FoldedCase& folded : cases) {
    SCOPED_TRACE(folded.name);
    RawServer server([&folded](Peer& connection) {
      if (!connection.ReadRequest()) return;
      connection.Write(HttpResponse(200, "first", "X-Last: a header to be freed\r\n"));
      if (!connection.ReadRequest()) return;
      connection.Write(folded.reply);
    });
    SessionPtr session = CreateSession();
    Outcome first = Send(*session, MakeRequest(Method::Get, server.Port(), "/1"));
    ASSERT_FALSE(first.error.IsFailure()) << Message(first.error);
    EXPECT_EQ(BodyText(*first.response), "first");

    Outcome second = Send(*session, MakeRequest(Method::Get, server.Port(), "/2"));
    EXPECT_EQ(second.completions, 1);
    if (second.error.IsFailure()) {
      EXPECT_EQ(second.error.GetCode(), Code::kMalformedAnswer) << Message(second.error);
    } else {
      ASSERT_NE(second.response, nullptr);
    }
    // Both went over one kept-alive connection, so the second really followed the first.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(server.WaitForRequests(2));
  }
}

}  // namespace
}  // namespace HttpTest
