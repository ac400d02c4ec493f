// Registration and unregistration: the requests as sent, the credentials copied
// from the answer, and answers that are not as expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "error_bytes.h"
#include "rest_fixture.h"
#include "support/registration_builder.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;
using ::testing::HasSubstr;

// Fixture for the two calls that create and remove a client. Its helpers make the exported call
// against the fake transport and turn the returned handle into decoded records, so an empty vector
// means success and a failing test can look at code, line and message. Tests queue a reply first,
// call a helper, then inspect the request that was sent or the values written.
class AuthClientRegistrationTest : public RestFixture {
 protected:
  // A complete, valid parameter set; a test that needs other values changes its own copy, so the
  // expected document and headers below depend on these literals.
  static AccountServer_RegisterAuthClientParams Params() {
    return TestSupport::RegistrationBuilder(kBase)
        .Client("c1")
        .Tenant("t1")
        .BackupAgent("host-1", "client_secret_basic")
        .Authorization("Basic YWRtaW46cHc=")
        .Build();
  }

  // The credentials come from the caller so that a test can fill them beforehand and see which
  // fields the call wrote. TakeChain also frees the handle.
  static std::vector<DecodedRecord> Register(const AccountServer_RegisterAuthClientParams& params,
                                             AccountServer_AuthClientCredentials& credentials) {
    return TakeChain(AccountServer_Client_RegisterAuthClient(&params, &credentials));
  }

  static std::vector<DecodedRecord> Unregister(const std::string& clientId) {
    AccountServer_UnregisterAuthClientParams params;
    params.baseUrl = kBase;
    params.clientId = clientId;
    params.authorization = "Bearer admin";
    return TakeChain(AccountServer_Client_UnregisterAuthClient(&params));
  }
};

TEST_F(AuthClientRegistrationTest, SendsTheStyledDocument) {
  AccountServer_AuthClientCredentials credentials;
  // The chain is dropped because only the outgoing request matters here.
  Register(Params(), credentials);
  const FakeHttp::SentRequest sent = OnlyRequest();
  EXPECT_EQ(sent.method, Http::Method::Post);
  EXPECT_EQ(sent.version, Http::Version::Http11);
  EXPECT_EQ(sent.url, "http://as.test/api/account_server/v2/clients");
  // The whole header set is compared, so an additional header fails the test as well as a missing
  // one.
  EXPECT_EQ(HeadersOf(sent),
            (Headers{{"Authorization", "Basic YWRtaW46cHc="}, {"X-Apigw-Tenant-Id", "t1"}}));
  // Compared byte for byte: three-space indentation, a space on both sides of the colon, keys in
  // alphabetical order and a final newline.
  EXPECT_EQ(sent.body,
            "{\n"
            "   \"client_id\" : \"c1\",\n"
            "   \"data\" : {\n"
            "      \"agent_type\" : \"backup\",\n"
            "      \"hostname\" : \"host-1\"\n"
            "   },\n"
            "   \"tenant_id\" : \"t1\",\n"
            "   \"token_endpoint_auth_method\" : \"client_secret_basic\",\n"
            "   \"type\" : \"agent\"\n"
            "}\n");
}

TEST_F(AuthClientRegistrationTest, ValuesAreEscapedByTheJsonWriter) {
  AccountServer_RegisterAuthClientParams params = Params();
  params.hostname = "a\"b\\c";
  params.tenantId = "t/2";
  AccountServer_AuthClientCredentials credentials;
  Register(params, credentials);
  const FakeHttp::SentRequest sent = OnlyRequest();
  // The hostname a"b\c gains a backslash before the quote and another before its own backslash.
  // The slash in t/2 stays as it is, both in the body and in the header.
  EXPECT_THAT(sent.body, HasSubstr("      \"hostname\" : \"a\\\"b\\\\c\"\n"));
  EXPECT_THAT(sent.body, HasSubstr("   \"tenant_id\" : \"t/2\",\n"));
  EXPECT_EQ(HeadersOf(sent).at("X-Apigw-Tenant-Id"), "t/2");
}

TEST_F(AuthClientRegistrationTest, CopiesTheCredentialsAndKeepsReserved) {
  FakeHttp::PushReply(Reply::Response(
      201, R"({"client_id":"c1","client_secret":"s","registration_access_token":"r","x":1})"));
  // Initialized by position: the third member is reserved, which must survive the call although
  // the other three are overwritten. The unknown member "x" in the answer is ignored.
  AccountServer_AuthClientCredentials credentials{"", "", "host value", ""};
  EXPECT_TRUE(Register(Params(), credentials).empty());
  EXPECT_EQ(credentials.clientId, "c1");
  EXPECT_EQ(credentials.clientSecret, "s");
  EXPECT_EQ(credentials.reserved, "host value");
  EXPECT_EQ(credentials.registrationAccessToken, "r");
}

// Valid JSON with a missing, null or wrongly typed credential gives one code, and text that is not
// JSON gives another from a different line. No value is converted: true or 5 is not accepted as a
// string.
TEST_F(AuthClientRegistrationTest, AnswersThatAreNotAsExpectedWriteNothing) {
  const struct {
    std::string body;
    uint32_t code;
    uint32_t line;
  } cases[] = {
      {R"({"client_id":"c1","client_secret":"s"})", 0x00040011, 282},
      {R"({"client_id":"c1","client_secret":null,"registration_access_token":"r"})", 0x00040011,
       282},
      {R"({"client_id":true,"client_secret":"s","registration_access_token":"r"})", 0x00040011,
       282},
      {R"({"client_id":"c1","client_secret":5,"registration_access_token":"r"})", 0x00040011, 282},
      {R"({"client_id":"c1","client_secret":"s","registration_access_token":{}})", 0x00040011, 282},
      {R"(["c1","s","r"])", 0x00040011, 282},
      {"created", 0x02900001, 427},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeHttp::PushReply(Reply::Response(201, c.body));
    // Every field starts as "old" to expose a partial write. In the first row client_id and
    // client_secret are usable, yet neither may be copied because the third value is missing.
    AccountServer_AuthClientCredentials credentials{"old", "old", "old", "old"};
    const std::vector<DecodedRecord> chain = Register(Params(), credentials);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].code, c.code);
    EXPECT_EQ(chain[0].Line(), c.line);
    EXPECT_EQ(credentials.clientId, "old");
    EXPECT_EQ(credentials.clientSecret, "old");
    EXPECT_EQ(credentials.registrationAccessToken, "old");
  }
}

// A 409 gets its own code only when the reason is ReasonClientAlreadyRegistered; another reason
// falls back to 0x02950001. A 502 and an unreachable server share 0x02950004.
TEST_F(AuthClientRegistrationTest, FailuresAreSentOnceAndReturnedAtTheRegistrationSite) {
  const struct {
    Reply reply;
    uint32_t code;
  } cases[] = {
      {Reply::Response(409, R"({"error":"ReasonClientAlreadyRegistered"})"), 0x0295002D},
      {Reply::Response(409, R"({"error":"ReasonOther"})"), 0x02950001},
      {Reply::Response(502, ""), 0x02950004},
      {Unreachable(), 0x02950004},
  };
  for (const auto& c : cases) {
    // Clears the requests of the previous row, without which the count of one below would fail
    // from the second row on.
    FakeHttp::Reset();
    FakeHttp::PushReply(c.reply);
    AccountServer_AuthClientCredentials credentials;
    const std::vector<DecodedRecord> chain = Register(Params(), credentials);
    ASSERT_FALSE(chain.empty());
    ExpectRestRecord(chain[0], c.code, 270, "RegisterAuthClient");
    EXPECT_EQ(Requests().size(), 1u);
  }
}

TEST_F(AuthClientRegistrationTest, UnregistrationSendsDeleteWithAnEmptyObject) {
  FakeHttp::PushReply(Reply::Response(204, ""));
  EXPECT_TRUE(Unregister("c").empty());
  const FakeHttp::SentRequest sent = OnlyRequest();
  EXPECT_EQ(sent.method, Http::Method::Delete);
  EXPECT_EQ(sent.url, "http://as.test/api/account_server/v2/clients/c");
  EXPECT_EQ(HeadersOf(sent), (Headers{{"Authorization", "Bearer admin"}}));
  EXPECT_EQ(sent.body, "{}\n");
}

// Each reserved character of the id must be percent-encoded: / as %2F, ? as %3F, # as %23 and % as
// %25. Left raw, the dot segments would resolve to /v2/tenants/t1 and the DELETE would address a
// tenant instead of a client.
TEST_F(AuthClientRegistrationTest, UnregistrationIdCannotLeaveItsSegment) {
  FakeHttp::PushReply(Reply::Response(204, ""));
  EXPECT_TRUE(Unregister("c/../../tenants/t1?x#y%").empty());
  EXPECT_EQ(OnlyRequest().url,
            "http://as.test/api/account_server/v2/clients/c%2F..%2F..%2Ftenants%2Ft1%3Fx%23y%25");
}

TEST_F(AuthClientRegistrationTest, UnregistrationFailureIsAtItsSite) {
  FakeHttp::PushReply(Reply::Response(404, R"({"error":"gone"})"));
  const std::vector<DecodedRecord> chain = Unregister("c");
  ASSERT_EQ(chain.size(), 1u);
  ExpectRestRecord(chain[0], 0x0295002E, 298, "UnregisterAuthClient");
}

}  // namespace
}  // namespace RestTest
