// The base URL names the host that is contacted: an IPv6 literal reaches the server
// on ::1, and user information before the host, a malformed base URL or an empty id
// is refused with nothing sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/raw_server.h"
#include "support/registration_builder.h"

namespace IntegrationTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::JsonResponse;
using TestSupport::Loopback;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

constexpr uint32_t kUserInfoInBaseUrl = 0x02950031;
constexpr uint32_t kEmptyId = 0x02950032;
constexpr uint32_t kMalformedBaseUrl = 0x02950033;
const char kTenantAnswer[] = R"({"name":"n","parent_id":"p"})";

class BaseUrlTest : public ClientTest {
 protected:
  void SetUp() override { StartClient(); }
};

TEST_F(BaseUrlTest, AnIpv6LiteralReachesTheServerOnIpv6Loopback) {
  std::unique_ptr<RawServer> server;
  try {
    server = std::make_unique<RawServer>(Answer(JsonResponse(200, kTenantAnswer)), nullptr,
                                         Loopback::kIpv6);
  } catch (const std::runtime_error& unavailable) {
    GTEST_SKIP() << unavailable.what();
  }
  const std::string base = server->BaseUrl();
  ASSERT_EQ(base.compare(0, 13, "http://[::1]:"), 0) << base;
  const AccountServer_InfoQuery query = InfoQuery(base, "t1");
  AccountServer_TenantInfo info;
  Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(info.name, "n");
  const std::vector<SeenRequest> requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/account_server/v2/tenants/t1");
  EXPECT_EQ(requests[0].Header("Host"), "[::1]:" + std::to_string(server->Port()));
}

// Either port would take a request; the parser used to send the first one to the
// name before "@" and libcurl the second with Basic credentials. (No case names a
// host that a broken parser would look up outside the machine.)
TEST_F(BaseUrlTest, UserInformationBeforeTheHostSendsNothingAnywhere) {
  RawServer decoy(Answer(JsonResponse(200, kTenantAnswer)));
  RawServer target(Answer(JsonResponse(200, kTenantAnswer)));
  const std::string targetAuthority = "127.0.0.1:" + std::to_string(target.Port());
  const std::string decoyPort = std::to_string(decoy.Port());
  const std::string bases[] = {
      "http://localhost:" + decoyPort + "@" + targetAuthority,
      "http://someuser@" + targetAuthority,
  };
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    AccountServer_InfoQuery query = InfoQuery(base, "t1");
    query.retry.attempts = 3;
    AccountServer_TenantInfo info;
    info.name = "untouched";
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
    EXPECT_EQ(outcome.Codes(), std::vector<uint32_t>{kUserInfoInBaseUrl}) << outcome.Text();
    for (const std::string& quoted :
         {std::string("someuser"), std::string("localhost"), decoyPort}) {
      EXPECT_THAT(outcome.bytes, Not(HasSubstr(quoted))) << quoted;
    }
    EXPECT_EQ(info.name, "untouched");
  }
  EXPECT_EQ(decoy.Connections(), 0);
  EXPECT_EQ(target.Connections(), 0);
}

// libcurl would take the first for http://, and send the others to the server as if
// their fault were not there (port 80 for an empty port, the query for a path).
TEST_F(BaseUrlTest, AMalformedBaseUrlSendsNothing) {
  RawServer server(Answer(JsonResponse(200, kTenantAnswer)));
  const std::string authority = "127.0.0.1:" + std::to_string(server.Port());
  const std::string bases[] = {authority, "gopher://" + authority, "http://" + authority + "?a=b",
                               "http://" + authority + "/a b", "http://" + authority + "#x"};
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    const AccountServer_InfoQuery query = InfoQuery(base, "t1");
    AccountServer_TenantInfo info;
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
    EXPECT_EQ(outcome.Codes(), std::vector<uint32_t>{kMalformedBaseUrl}) << outcome.Text();
  }
  EXPECT_EQ(server.Connections(), 0);
}

// An empty id was sent as GET .../tenants/, DELETE .../clients/ and so on.
TEST_F(BaseUrlTest, AnEmptyIdSendsNothing) {
  RawServer server(Answer(JsonResponse(200, kTenantAnswer)));
  const std::string base = server.BaseUrl();
  AccountServer_InfoQuery query = InfoQuery(base, "");
  query.retry.attempts = 3;
  const auto registration =
      TestSupport::RegistrationBuilder(base).Client("c1").Authorization("Bearer b").Build();
  const AccountServer_UnregisterAuthClientParams unregistration{base, "", "Bearer b"};
  AccountServer_ClientTokenParams token;
  token.baseUrl = base;
  token.clientSecret = "s";
  AccountServer_TenantInfo tenant;
  AccountServer_AgentInfo agent;
  AccountServer_StorageInfo storage;
  AccountServer_AuthClientCredentials credentials;
  std::string text;
  for (AccountServer_Error* handle : {
           AccountServer_Client_GetTenantInfo(&query, &tenant),
           AccountServer_Client_GetAgentInfo(&query, &agent),
           AccountServer_Client_GetStorageInfo(&query, &storage),
           AccountServer_Client_GetClientSecret(&query, &text),
           AccountServer_Client_RegisterAuthClient(&registration, &credentials),
           AccountServer_Client_UnregisterAuthClient(&unregistration),
           AccountServer_Client_GetClientToken(&token, &text),
       }) {
    Outcome outcome = Take(handle);
    EXPECT_EQ(outcome.Codes(), std::vector<uint32_t>{kEmptyId}) << outcome.Text();
  }
  EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
}  // namespace IntegrationTest
