// No secret of the caller (bearer token, client secret, Authorization value) may
// show in a log line, a serialized error or the status error a filter receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "error_bytes.h"
#include "errors/render_error.h"
#include "errors/utf.h"
#include "rest_fixture.h"
#include "support/registration_builder.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;
using ::testing::HasSubstr;
using ::testing::Not;

// Plants this marker in credentials the caller passes or the server returns, makes the call fail
// and searches what comes out for it. PushFailures queues the replies, and the filter from Retries
// records the rendered error of each failure it is asked about. ExpectNoSecret then takes over the
// error handle and searches its bytes, the captured log lines and those recorded texts. The last
// test checks answers that cannot be parsed, where the body itself holds the secret.
constexpr char kSecret[] = "S3CR3T";

class SecretsTest : public RestFixture {
 protected:
  // Replies that make every kind of failure, with retries so that the loop logs.
  static void PushFailures() {
    // One reply for each of the three attempts that Retries allows: a transport failure, then two
    // different status errors.
    FakeHttp::PushReply(Unreachable());
    FakeHttp::PushReply(Reply::Response(502, "bad gateway"));
    FakeHttp::PushReply(Reply::Response(400, R"({"error":"invalid_scope"})"));
  }

  void ExpectNoSecret(AccountServer_Error* handle) {
    // A null handle means that the call succeeded, and then the search would prove nothing.
    ASSERT_NE(handle, nullptr);
    // The bytes are copied out first because the handle is deleted on the next line.
    const std::string bytes = HandleBytes(handle);
    AccountServer_DeleteError(handle);
    EXPECT_THAT(bytes, Not(HasSubstr(kSecret)));
    for (const CapturedLine& line : Lines()) {
      EXPECT_THAT(line.text, Not(HasSubstr(kSecret)));
    }
    for (const std::string& text : filterTexts_) {
      EXPECT_THAT(text, Not(HasSubstr(kSecret)));
    }
  }

  Common::Retry Retries() {
    Common::Retry retry;
    retry.enabled = true;
    retry.attempts = 3;
    // The filter writes to the fixture's member, so the texts outlive the call and can be searched
    // afterwards. It accepts each error, so only the number of attempts ends the loop.
    retry.shouldRetry = [this](const Common::Error& error) {
      filterTexts_.push_back(Common::Utf16ToUtf8(Common::RenderErrorChain(error)));
      return true;
    };
    return retry;
  }

  std::vector<std::string> filterTexts_;
};

TEST_F(SecretsTest, BearerTokenStaysOutOfMessages) {
  PushFailures();
  AccountServer_InfoQuery query = Query();
  query.accessToken = std::string("Bearer ") + kSecret;
  query.retry = Retries();
  AccountServer_TenantInfo tenant;
  ExpectNoSecret(AccountServer_Client_GetTenantInfo(&query, &tenant));
  // These counts keep the test from passing emptily: all three attempts were made and the loop did
  // log.
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(SecretsTest, ClientSecretStaysOutOfMessages) {
  for (const bool retries : {true, false}) {
    SCOPED_TRACE(retries);
    PushFailures();
    AccountServer_ClientTokenParams params;
    params.baseUrl = kBase;
    params.clientId = "cid";
    params.clientSecret = kSecret;
    params.scope = "s";
    params.retry = Retries();
    // Retries switches them on, so this has to come after it. The second round covers the plain
    // path, where the call fails on its first reply.
    params.retry.enabled = retries;
    std::string token;
    ExpectNoSecret(AccountServer_Client_GetClientToken(&params, &token));
    // Drops replies that a round left in the queue, as the one without retries does.
    FakeHttp::Reset();
  }
}

TEST_F(SecretsTest, AuthorizationValueStaysOutOfMessages) {
  const auto registration = TestSupport::RegistrationBuilder(kBase)
                                .Authorization(std::string("Basic ") + kSecret)
                                .Build();
  FakeHttp::PushReply(Reply::Response(500, "oops"));
  AccountServer_AuthClientCredentials credentials;
  ExpectNoSecret(AccountServer_Client_RegisterAuthClient(&registration, &credentials));

  AccountServer_UnregisterAuthClientParams unregistration;
  unregistration.baseUrl = kBase;
  unregistration.clientId = "c";
  unregistration.authorization = std::string("Bearer ") + kSecret;
  FakeHttp::PushReply(Unreachable());
  ExpectNoSecret(AccountServer_Client_UnregisterAuthClient(&unregistration));
}

// A 2xx answer that carries credentials but cannot be parsed fails without quoting
// it; answers without credentials (the tenant's) still quote their body.
TEST_F(SecretsTest, UnreadableAnswersWithCredentialsAreWithheld) {
  const std::string cutOff = std::string(R"({"client_secret":")") + kSecret + R"(",)";
  const std::string withheld = "Failed to parse response json: (" + std::to_string(cutOff.size()) +
                               " bytes withheld: the answer may hold credentials)";
  const auto secretQuery = [this] {
    AccountServer_InfoQuery query = Query();
    std::string secret;
    return AccountServer_Client_GetClientSecret(&query, &secret);
  };
  const auto agentQuery = [this] {
    AccountServer_InfoQuery query = Query();
    AccountServer_AgentInfo agent;
    return AccountServer_Client_GetAgentInfo(&query, &agent);
  };
  const auto registration = [] {
    const auto params = TestSupport::RegistrationBuilder(kBase).Client("c").Tenant("t").Build();
    AccountServer_AuthClientCredentials credentials;
    return AccountServer_Client_RegisterAuthClient(&params, &credentials);
  };
  const auto token = [] {
    AccountServer_ClientTokenParams params;
    params.baseUrl = kBase;
    params.clientId = "c";
    std::string accessToken;
    return AccountServer_Client_GetClientToken(&params, &accessToken);
  };
  const struct {
    const char* name;
    std::function<AccountServer_Error*()> call;
  } cases[] = {{"client secret", secretQuery},
               {"agent", agentQuery},
               {"registration", registration},
               {"token", token}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttp::PushReply(Reply::Response(200, cutOff));
    AccountServer_Error* handle = c.call();
    ASSERT_NE(handle, nullptr);
    const std::vector<DecodedRecord> chain = DecodeChain(HandleBytes(handle));
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].code, 0x02900001u);
    EXPECT_EQ(chain[0].message, withheld);
    ExpectNoSecret(handle);
  }
}

}  // namespace
}  // namespace RestTest
