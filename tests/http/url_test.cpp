// Request URLs: user information is refused with nothing sent and never quoted,
// hosts that are not host names are refused, IPv6 literals reach the server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::HttpResponse;
using TestSupport::Loopback;
using TestSupport::RawServer;

// Sends GETs with a bad or unusual authority to a local server, then compares the outcome with
// what the server saw. The two refusal tests run all their cases on one session and check at the
// end that no connection was made; the IPv6 test reads back the recorded requests instead. The
// password is a distinctive word, so finding it in any text means that the value was quoted.
constexpr char kPassword[] = "Secr3tPw";

class UrlTest : public LibHttpTest {};

TEST_F(UrlTest, UserInformationIsRefusedWithNothingSentAndNeverQuoted) {
  struct Case {
    const char* name;
    // Changes a copy of the authority that MakeRequest built, so each case starts from a good host
    // and port.
    std::function<void(Http::UriAuthority&)> spoil;
  } const cases[] = {
      {"user and password fields",
       [](Http::UriAuthority& a) {
         a.userName = "user";
         a.password = kPassword;
       }},
      {"user name field only", [](Http::UriAuthority& a) { a.userName = "someuser"; }},
      {"password field only", [](Http::UriAuthority& a) { a.password = kPassword; }},
      {"someuser@ in the host", [](Http::UriAuthority& a) { a.host = "someuser@" + a.host; }},
      {"user:password@ in the host",
       [](Http::UriAuthority& a) {
         a.host = std::string("localhost:") + kPassword + "@" + a.host;
       }},
  };
  StartClient();
  RawServer server(Answer(HttpResponse(200, "sent")));
  SessionPtr session = CreateSession();
  // The same for every case: the reported URL must have lost the user information, also where it
  // was written into the host.
  const std::string safeUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = MakeRequest(Method::Get, server.Port(), "/x");
    Http::UriAuthority authority = request->GetUri().GetAuthority();
    c.spoil(authority);
    // GetAuthority returned a copy, so without this the request would keep its good authority.
    request->GetUri().SetAuthority(authority);
    Outcome outcome = Send(*session, std::move(request));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), Code::kInvalidUrl) << Message(outcome.error);
    EXPECT_THAT(Message(outcome.error), HasSubstr("user information"));
    EXPECT_EQ(TextParameter(outcome.error, "url"), safeUrl);
    // The user name check compares first positions. In "someuser: user information" they are 4 and
    // 10, so the quoted name is caught; a text with neither phrase passes, as both searches give
    // npos.
    for (const std::string& text : {Message(outcome.error), TextParameter(outcome.error, "url"),
                                    TextParameter(outcome.error, "curlError")}) {
      EXPECT_THAT(text, Not(HasSubstr(kPassword)));
      // Nor the user name: "user" appears only in the words "user information".
      EXPECT_EQ(text.find("user"), text.find("user information")) << text;
    }
  }
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(UrlTest, HostsThatAreNoHostNamesAreRefusedWithNothingSent) {
  const char* const suffixes[] = {"/evil", "?q", "#f", "\\x", " x", "\tx"};
  StartClient();
  RawServer server(Answer(HttpResponse(200, "sent")));
  SessionPtr session = CreateSession();
  for (const char* suffix : suffixes) {
    SCOPED_TRACE(suffix);
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/x", "", "http",
                                                 std::string("127.0.0.1") + suffix));
    EXPECT_EQ(outcome.error.GetCode(), Code::kInvalidUrl) << Message(outcome.error);
  }
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(UrlTest, Ipv6LiteralsReachTheServer) {
  if (!TestSupport::Ipv6LoopbackAvailable()) GTEST_SKIP() << "no ::1 on this machine";
  // Both spellings must reach the same address: the bare one needs brackets added in the URL, the
  // other must not get a second pair.
  const char* const hosts[] = {"::1", "[::1]"};
  StartClient();
  RawServer server(Answer(HttpResponse(200, "over v6")), nullptr, Loopback::kIpv6);
  SessionPtr session = CreateSession();
  for (const char* host : hosts) {
    SCOPED_TRACE(host);
    Outcome outcome =
        Send(*session, MakeRequest(Method::Get, server.Port(), "/six", "a=1", "http", host));
    ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    EXPECT_EQ(BodyText(*outcome.response), "over v6");
  }
  // Stops the test here when a request is absent, since index 1 below would then be out of range.
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].RequestLine(), "GET /six?a=1 HTTP/1.1");
  // This request came from the bracketed spelling, the second in the loop; the port follows the
  // closing bracket, which keeps it apart from the colons of the address.
  EXPECT_EQ(server.Requests()[1].Header("Host"), "[::1]:" + std::to_string(server.Port()));
}

}  // namespace
}  // namespace HttpTest
