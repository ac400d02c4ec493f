// The frame every operation runs in: no client means no session and the
// not-initialized error; a base URL with user information, a malformed base URL and
// an empty id are refused before any session; each call creates one session with the
// right settings and deletes it; exceptions of the HTTP library reach the host after
// clean-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "account_server_client/rest/error_bytes.h"
#include "account_server_client/rest/rest_fixture.h"
#include "support/registration_builder.h"

namespace ApiTest {
namespace {

// The entry points are tested through the REST tests' fake library and fixture.
using namespace RestTest;

using FakeHttp::Reply;
using ::testing::HasSubstr;
using ::testing::Not;

// Result records preset to values a call must not change on failure.
struct Results {
  AccountServer_TenantInfo tenant{"old-name", "old-parent"};
  AccountServer_AgentInfo agent{"old-tenant", "old-type", "old-host"};
  AccountServer_StorageInfo storage{"old-name", "old-url"};
  std::string secret = "old-secret";
  AccountServer_AuthClientCredentials credentials{"old-id", "old-secret", "kept", "old-token"};
  std::string token = "old-token";

  void ExpectUnchanged() const {
    EXPECT_EQ(tenant.name, "old-name");
    EXPECT_EQ(tenant.parentId, "old-parent");
    EXPECT_EQ(agent.tenantId, "old-tenant");
    EXPECT_EQ(agent.agentType, "old-type");
    EXPECT_EQ(agent.hostname, "old-host");
    EXPECT_EQ(storage.name, "old-name");
    EXPECT_EQ(storage.url, "old-url");
    EXPECT_EQ(secret, "old-secret");
    EXPECT_EQ(credentials.clientId, "old-id");
    EXPECT_EQ(credentials.clientSecret, "old-secret");
    EXPECT_EQ(credentials.reserved, "kept");
    EXPECT_EQ(credentials.registrationAccessToken, "old-token");
    EXPECT_EQ(token, "old-token");
  }
};

struct Operation {
  const char* name;
  std::function<AccountServer_Error*(Results&)> call;
};

std::vector<Operation> AllOperations(bool tokenRetries, const std::string& base = kBase) {
  AccountServer_InfoQuery query;
  query.baseUrl = base;
  query.id = "42";
  query.accessToken = "tok";
  const auto registration = TestSupport::RegistrationBuilder(base).Client("c").Tenant("t").Build();
  AccountServer_UnregisterAuthClientParams unregistration;
  unregistration.baseUrl = base;
  unregistration.clientId = "c";
  AccountServer_ClientTokenParams token;
  token.baseUrl = base;
  token.clientId = "c";
  token.retry.enabled = tokenRetries;
  return {
      {"AccountServer_Client_GetTenantInfo",
       [=](Results& r) { return AccountServer_Client_GetTenantInfo(&query, &r.tenant); }},
      {"AccountServer_Client_GetAgentInfo",
       [=](Results& r) { return AccountServer_Client_GetAgentInfo(&query, &r.agent); }},
      {"AccountServer_Client_GetStorageInfo",
       [=](Results& r) { return AccountServer_Client_GetStorageInfo(&query, &r.storage); }},
      {"AccountServer_Client_GetClientSecret",
       [=](Results& r) { return AccountServer_Client_GetClientSecret(&query, &r.secret); }},
      {"AccountServer_Client_RegisterAuthClient",
       [=](Results& r) {
         return AccountServer_Client_RegisterAuthClient(&registration, &r.credentials);
       }},
      {"AccountServer_Client_UnregisterAuthClient",
       [=](Results&) { return AccountServer_Client_UnregisterAuthClient(&unregistration); }},
      {"AccountServer_Client_GetClientToken",
       [=](Results& r) { return AccountServer_Client_GetClientToken(&token, &r.token); }},
  };
}

class OperationFrameTest : public RestFixture {};

TEST_F(OperationFrameTest, EveryOperationBeforeInitializeFailsWithoutSession) {
  AccountServer_Client_Uninitialize();
  for (const Operation& operation : AllOperations(false)) {
    SCOPED_TRACE(operation.name);
    Results results;
    const std::vector<DecodedRecord> chain = TakeChain(operation.call(results));
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].code, 0x02950003u);
    EXPECT_EQ(chain[0].message, "Not initialized.");
    EXPECT_EQ(chain[0].Function(), operation.name);
    EXPECT_EQ(chain[0].File(), "enterprise/common/account_server/dll/api");
    EXPECT_EQ(chain[0].site >> 32, 0xD48EC087u);
    results.ExpectUnchanged();
  }
  EXPECT_TRUE(FakeHttp::GetCalls().sessions.empty());
  EXPECT_TRUE(FakeHttp::GetCalls().requests.empty());
}

// The parser would take "user" or "localhost:8081" for the host, and libcurl would
// send the name as Basic credentials; the password must not be quoted anywhere.
TEST_F(OperationFrameTest, ABaseUrlWithUserInformationIsRefusedWithNothingSent) {
  const char* const bases[] = {
      "http://localhost:8081@127.0.0.1:9090",
      "http://user:pw-6d1e8d88@as.test",
      "https://someuser@as.test:443",
      "http://user:pw-6d1e8d88@[::1]:9090",
  };
  for (const char* base : bases) {
    for (const bool tokenRetries : {false, true}) {
      for (const Operation& operation : AllOperations(tokenRetries, base)) {
        SCOPED_TRACE(std::string(base) + " " + operation.name);
        Results results;
        AccountServer_Error* handle = operation.call(results);
        const std::string bytes = HandleBytes(handle);
        const std::vector<DecodedRecord> chain = TakeChain(handle);
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ(chain[0].code, 0x02950031u);
        EXPECT_EQ(chain[0].message,
                  "The base URL holds user information (a name or password before \"@\"); the "
                  "request was not sent.");
        EXPECT_EQ(chain[0].Function(), operation.name);
        EXPECT_EQ(chain[0].File(), "enterprise/common/account_server/dll/api");
        for (const char* secret : {"pw-6d1e8d88", "8081", "someuser"}) {
          EXPECT_THAT(bytes, Not(HasSubstr(secret))) << secret;
        }
        results.ExpectUnchanged();
      }
    }
  }
  EXPECT_TRUE(FakeHttp::GetCalls().sessions.empty());
  EXPECT_TRUE(FakeHttp::GetCalls().requests.empty());
  EXPECT_TRUE(Lines().empty());
}

// libcurl would guess a scheme, send to port 80 or fail as "not available": each
// shape is refused, saying which rule, without quoting the URL.
TEST_F(OperationFrameTest, AMalformedBaseUrlIsRefusedWithNothingSent) {
  struct Case {
    const char* base;
    const char* rule;
  } const cases[] = {
      {"", "does not start with http:// or https://"},
      {"as.test:8443", "does not start with http:// or https://"},
      {"ftp://as.test", "does not start with http:// or https://"},
      {"http:/as.test", "does not start with http:// or https://"},
      {"http://", "has no host"},
      {"http:///api", "has no host"},
      {"https://:8443", "has no host"},
      {"http://as.test:0", "has a port that is not a number from 1 to 65535"},
      {"http://as.test:65536", "has a port that is not a number from 1 to 65535"},
      {"http://as.test:http", "has a port that is not a number from 1 to 65535"},
      {"http://as.test:/x", "has a port that is not a number from 1 to 65535"},
      {"http://[::1", "has an IPv6 address that is not well-formed in brackets"},
      {"http://[]:80", "has an IPv6 address that is not well-formed in brackets"},
      {"http://[::1]x", "has something other than a port after ']'"},
      {"http://as\\evil.test", "has a host with a character no host has"},
      {"http://as.test/a b", "holds a space or a control character"},
      {" http://as.test", "holds a space or a control character"},
      {"http://as.test\r\nX: y", "holds a space or a control character"},
      {"http://as.test/\x7F", "holds a space or a control character"},
      {"http://as.test?x=1", "holds a query or a fragment (\"?\" or \"#\")"},
      {"http://as.test/base#top", "holds a query or a fragment (\"?\" or \"#\")"},
  };
  for (const Case& c : cases) {
    for (const Operation& operation : AllOperations(false, c.base)) {
      SCOPED_TRACE(std::string("'") + c.base + "' " + operation.name);
      Results results;
      const std::vector<DecodedRecord> chain = TakeChain(operation.call(results));
      ASSERT_EQ(chain.size(), 1u);
      EXPECT_EQ(chain[0].code, 0x02950033u);
      EXPECT_EQ(chain[0].message,
                std::string("The base URL ") + c.rule + "; the request was not sent.");
      EXPECT_EQ(chain[0].Function(), operation.name);
      results.ExpectUnchanged();
    }
  }
  EXPECT_TRUE(FakeHttp::GetCalls().sessions.empty());
  EXPECT_TRUE(FakeHttp::GetCalls().requests.empty());
}

// What a host may write: any case of the scheme, IPv6 literals (with a zone), ports,
// paths.
TEST_F(OperationFrameTest, WellFormedBaseUrlsAreSent) {
  const char* const bases[] = {
      "HTTPS://as.test",   "http://as.test:1",        "http://as.test:65535/base/",
      "http://[::1]:8080", "http://[fe80::1%25eth0]", "http://10.0.0.1/a@b"};
  for (const char* base : bases) {
    SCOPED_TRACE(base);
    AccountServer_InfoQuery query = Query();
    query.baseUrl = base;
    AccountServer_TenantInfo tenant;
    AccountServer_DeleteError(AccountServer_Client_GetTenantInfo(&query, &tenant));
  }
  EXPECT_EQ(FakeHttp::GetCalls().requests.size(), std::size(bases));
}

// An empty id would make GET .../tenants/ of the collection (or a registration or
// token request for nobody): refused, naming the id.
TEST_F(OperationFrameTest, AnEmptyIdIsRefusedWithNothingSent) {
  AccountServer_InfoQuery query = Query("");
  const auto noClient = TestSupport::RegistrationBuilder(kBase).Tenant("t").Build();
  const auto noTenant = TestSupport::RegistrationBuilder(kBase).Client("c").Build();
  const AccountServer_UnregisterAuthClientParams unregistration{kBase, "", "Bearer x"};
  AccountServer_ClientTokenParams token;
  token.baseUrl = kBase;
  token.clientSecret = "s";
  Results r;
  const struct Case {
    const char* name;
    std::function<AccountServer_Error*()> call;
    const char* what;
  } cases[] = {
      {"AccountServer_Client_GetTenantInfo",
       [&] { return AccountServer_Client_GetTenantInfo(&query, &r.tenant); }, "tenant id"},
      {"AccountServer_Client_GetAgentInfo",
       [&] { return AccountServer_Client_GetAgentInfo(&query, &r.agent); }, "agent id"},
      {"AccountServer_Client_GetStorageInfo",
       [&] { return AccountServer_Client_GetStorageInfo(&query, &r.storage); }, "storage id"},
      {"AccountServer_Client_GetClientSecret",
       [&] { return AccountServer_Client_GetClientSecret(&query, &r.secret); }, "client id"},
      {"AccountServer_Client_RegisterAuthClient",
       [&] { return AccountServer_Client_RegisterAuthClient(&noClient, &r.credentials); },
       "client id"},
      {"AccountServer_Client_RegisterAuthClient",
       [&] { return AccountServer_Client_RegisterAuthClient(&noTenant, &r.credentials); },
       "tenant id"},
      {"AccountServer_Client_UnregisterAuthClient",
       [&] { return AccountServer_Client_UnregisterAuthClient(&unregistration); }, "client id"},
      {"AccountServer_Client_GetClientToken",
       [&] { return AccountServer_Client_GetClientToken(&token, &r.token); }, "client id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.what);
    const std::vector<DecodedRecord> chain = TakeChain(c.call());
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].code, 0x02950032u);
    EXPECT_EQ(chain[0].message,
              std::string("The ") + c.what + " is empty; the request was not sent.");
    EXPECT_EQ(chain[0].Function(), c.name);
    EXPECT_EQ(chain[0].File(), "enterprise/common/account_server/dll/api");
  }
  r.ExpectUnchanged();
  EXPECT_TRUE(FakeHttp::GetCalls().sessions.empty());
  EXPECT_TRUE(FakeHttp::GetCalls().requests.empty());
}

// An "@" after the authority is part of the request, not user information.
TEST_F(OperationFrameTest, AnAtSignAfterTheAuthorityIsSent) {
  AccountServer_InfoQuery query = Query("user@host");
  query.baseUrl = "http://as.test/base@path";
  AccountServer_TenantInfo tenant;
  AccountServer_DeleteError(AccountServer_Client_GetTenantInfo(&query, &tenant));
  EXPECT_EQ(OnlyRequest().url,
            "http://as.test/base@path/api/account_server/v2/tenants/user%40host");
}

TEST_F(OperationFrameTest, FailedOperationsLeaveEveryResultUnchanged) {
  for (const Operation& operation : AllOperations(false)) {
    SCOPED_TRACE(operation.name);
    FakeHttp::PushReply(Reply::Response(500, ""));
    Results results;
    const std::vector<DecodedRecord> chain = TakeChain(operation.call(results));
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain[0].code, 0x02950001u);
    results.ExpectUnchanged();
  }
}

TEST_F(OperationFrameTest, EachCallCreatesOneSessionWithItsSettings) {
  const std::vector<Operation> withoutRetries = AllOperations(false);
  const std::vector<Operation> withRetries = AllOperations(true);
  std::vector<Operation> operations = withoutRetries;
  operations.push_back(withRetries.back());  // the token request with retries enabled
  for (size_t i = 0; i < operations.size(); ++i) {
    SCOPED_TRACE(operations[i].name);
    Results results;
    AccountServer_DeleteError(operations[i].call(results));
    const FakeHttp::Calls calls = FakeHttp::GetCalls();
    ASSERT_EQ(calls.sessions.size(), i + 1);
    const Http::Client::SessionSettings& settings = calls.sessions[i].settings;
    const bool tokenWithoutRetries = (i == 6);
    EXPECT_EQ(settings.connectionAttempts, tokenWithoutRetries ? 1 : 0);
    EXPECT_EQ(settings.connectTimeoutSeconds, 0);
    EXPECT_EQ(settings.poolSize, 0);
    EXPECT_EQ(settings.requestTimeoutSeconds, 0);
    EXPECT_TRUE(settings.caFile.empty() && settings.proxy.empty() && settings.userAgent.empty() &&
                settings.clientCertFile.empty() && settings.clientKeyFile.empty());
    EXPECT_EQ(UndeletedSessions(), 0);
    ASSERT_EQ(calls.requests.size(), i + 1);
    EXPECT_EQ(calls.requests[i].session, calls.sessions[i].session);
  }
}

TEST_F(OperationFrameTest, CompletionFromAnotherThreadIsAwaited) {
  FakeHttp::PushReply(Reply::Response(200, R"({"name":"n","parent_id":"p"})").Later());
  const AccountServer_InfoQuery query = Query();
  AccountServer_TenantInfo tenant;
  EXPECT_EQ(AccountServer_Client_GetTenantInfo(&query, &tenant), nullptr);
  EXPECT_EQ(tenant.name, "n");
  EXPECT_EQ(tenant.parentId, "p");
}

TEST_F(OperationFrameTest, ForeignExceptionsPassThroughAfterTheSessionIsDeleted) {
  for (const Operation& operation : AllOperations(false)) {
    SCOPED_TRACE(operation.name);
    FakeHttp::PushReply(Reply::ThrowRuntimeError("library fault"));
    Results results;
    EXPECT_THROW(operation.call(results), std::runtime_error);
    EXPECT_FALSE(FakeHttp::GetCalls().sessions.empty());
    EXPECT_EQ(UndeletedSessions(), 0);
    results.ExpectUnchanged();
  }
}

}  // namespace
}  // namespace ApiTest
