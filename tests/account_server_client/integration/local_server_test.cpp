// The library against the local account server: every operation with the server's
// real checks (bearer tokens, registration documents, form decoding, ids decoded
// from one path segment), a client's whole life, and retries over scripted faults.
#include <httplib.h>
#include <json/json.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "local_server_process.h"
#include "support/registration_builder.h"

namespace IntegrationTest {
namespace {

using Codes = std::vector<uint32_t>;

// Ids and a secret with every character that could change a path or a form.
const char kSeed[] = R"({
  "tokens": ["seed-token"],
  "scopes": ["storage", "account_server"],
  "tenants": {
    "t1": {"name": "Tenant One", "parent_id": "root"},
    "a/b?c#d%e ..+&": {"name": "odd tenant", "parent_id": "t1"},
    "..": {"name": "dot dot"}
  },
  "clients": {
    "agent-1": {"type": "agent", "tenant_id": "t1",
                "data": {"agent_type": "backup", "hostname": "host-1"},
                "client_secret": "s+e=c&r t%\u00e9"}
  },
  "storages": {
    "s1": {"name": "Storage One", "url": "https://s1.test/", "capabilities": ["zolt+murin2.0"]}
  }
})";

// GoogleTest builds a new fixture object for each test, so each test starts its own server process
// from kSeed and stops it afterwards. Clients registered, faults scripted and requests counted in
// one test therefore cannot change another.
class LocalServerTest : public ClientTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body. The bodies can therefore use
    // the address and port without checking them again.
    ASSERT_FALSE(server_.BaseUrl().empty()) << "the local server did not start";
    StartClient();
  }

  // The default token is the one listed under "tokens" in the seed, given without a scheme.
  // ReadsEveryKindOfObject also passes it as "Bearer seed-token" and expects the same success.
  AccountServer_InfoQuery Query(const std::string& id, const std::string& token = "seed-token") {
    return InfoQuery(server_.BaseUrl(), id, token);
  }

  // The issued token goes into the caller's string, while the returned Outcome tells success or
  // the error codes.
  Outcome Token(const std::string& clientId, const std::string& secret, std::string& token,
                const std::string& scope = "") {
    AccountServer_ClientTokenParams params;
    params.baseUrl = server_.BaseUrl();
    params.clientId = clientId;
    params.clientSecret = secret;
    params.scope = scope;
    return Take(AccountServer_Client_GetClientToken(&params, &token));
  }

  // A request to the server's test controls.
  httplib::Result Control(const std::string& method, const std::string& path,
                          const std::string& body = "") {
    // Plain httplib rather than the library under test, so the library's retries and error mapping
    // play no part in the control requests. A method other than POST or DELETE is sent as GET, and
    // the result converts to false when no response arrived.
    httplib::Client control("127.0.0.1", server_.Port());
    if (method == "POST") return control.Post(path.c_str(), body, "application/json");
    if (method == "DELETE") return control.Delete(path.c_str());
    return control.Get(path.c_str());
  }

  LocalServerProcess server_{kSeed};
};

TEST_F(LocalServerTest, ReadsEveryKindOfObject) {
  AccountServer_TenantInfo tenant;
  AccountServer_InfoQuery query = Query("t1");
  Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(tenant.name, "Tenant One");
  EXPECT_EQ(tenant.parentId, "root");

  AccountServer_AgentInfo agent;
  query = Query("agent-1", "Bearer seed-token");
  outcome = Take(AccountServer_Client_GetAgentInfo(&query, &agent));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  // One joined string checks three members at once, and a mismatch prints all of them.
  EXPECT_EQ(agent.tenantId + "|" + agent.agentType + "|" + agent.hostname, "t1|backup|host-1");

  AccountServer_StorageInfo storage;
  query = Query("s1");
  outcome = Take(AccountServer_Client_GetStorageInfo(&query, &storage));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(storage.name + "|" + storage.url, "Storage One|https://s1.test/");

  std::string secret;
  query = Query("agent-1");
  outcome = Take(AccountServer_Client_GetClientSecret(&query, &secret));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(secret, "s+e=c&r t%\xC3\xA9");
}

TEST_F(LocalServerTest, OddIdsNameExactlyTheirObject) {
  // The first id holds characters that end a path segment or start a query or fragment, and the
  // second is a segment that path normalisation would remove. Their tenants have different names,
  // so reaching the wrong one shows.
  for (const char* id : {"a/b?c#d%e ..+&", ".."}) {
    SCOPED_TRACE(id);
    const AccountServer_InfoQuery query = Query(id);
    AccountServer_TenantInfo tenant;
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
    ASSERT_FALSE(outcome.failed) << outcome.Text();
    // The conversion to std::string makes this a comparison of text; two plain char pointers would
    // be compared by address.
    EXPECT_EQ(tenant.name, std::string(id) == ".." ? "dot dot" : "odd tenant");
  }
  // The parent of the odd id is not reached by a path that climbs out of it.
  const AccountServer_InfoQuery query = Query("../tenants/t1");
  AccountServer_TenantInfo tenant;
  // Sent unencoded, this id would resolve to /tenants/t1 and return "Tenant One". Not found shows
  // that the server looked up the whole text as one id.
  EXPECT_EQ(Take(AccountServer_Client_GetTenantInfo(&query, &tenant)).Codes(),
            (Codes{Code::kNotAsExpected, Code::kNotFoundStatus}));
}

TEST_F(LocalServerTest, AClientIsRegisteredUsedAndUnregistered) {
  // A token from the form with the odd secret is a bearer token of the REST API.
  std::string agentToken;
  Outcome outcome = Token("agent-1", "s+e=c&r t%\xC3\xA9", agentToken, "storage");
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  ASSERT_FALSE(agentToken.empty());

  const auto registration = TestSupport::RegistrationBuilder(server_.BaseUrl())
                                .Client("new/client")
                                .Tenant("t1")
                                .BackupAgent("host-2", "client_secret_post")
                                .Authorization("Bearer " + agentToken)
                                .Build();
  AccountServer_AuthClientCredentials credentials;
  // The same registration and credentials objects are passed again below. The later token request
  // uses the secret from this first call, so the test relies on the refused second call leaving it
  // in place.
  outcome = Take(AccountServer_Client_RegisterAuthClient(&registration, &credentials));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(credentials.clientId, "new/client");
  EXPECT_EQ(Take(AccountServer_Client_RegisterAuthClient(&registration, &credentials)).Codes(),
            Codes{0x0295002D})
      << "a second registration is a conflict";

  AccountServer_AgentInfo agent;
  const AccountServer_InfoQuery query = Query("new/client", agentToken);
  outcome = Take(AccountServer_Client_GetAgentInfo(&query, &agent));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(agent.hostname, "host-2");

  std::string newToken;
  outcome = Token("new/client", credentials.clientSecret, newToken);
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  // Comparing just the first code leaves the rest of the chain open. at() throws if the call
  // unexpectedly succeeds with no codes, where operator[] would read past the end.
  EXPECT_EQ(Token("new/client", credentials.clientSecret, newToken, "admin").Codes().at(0),
            0x0295002Cu)
      << "a scope the server does not grant";

  // Removal is authorised by the registration access token issued with this client, not by the
  // agent's token that registered it.
  AccountServer_UnregisterAuthClientParams unregistration{
      server_.BaseUrl(), "new/client", "Bearer " + credentials.registrationAccessToken};
  outcome = Take(AccountServer_Client_UnregisterAuthClient(&unregistration));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  // The query and token are the ones that succeeded before the removal, so the not-found answer
  // comes from the missing client.
  EXPECT_EQ(Take(AccountServer_Client_GetAgentInfo(&query, &agent)).Codes(),
            (Codes{Code::kNotAsExpected, Code::kNotFoundStatus}));
}

TEST_F(LocalServerTest, ScriptedFaultsAreRetriedByTheCallersPolicy) {
  // Clears the request counts, so that the figure read below covers the calls of this test.
  ASSERT_TRUE(Control("DELETE", "/_stats"));
  auto rule = Control("POST", "/_faults",
                      R"({"action":"status","status":503,"count":2,)"
                      R"("path_prefix":"/api/account_server/v2/tenants/"})");
  ASSERT_TRUE(rule);
  ASSERT_EQ(rule->status, 201);
  AccountServer_InfoQuery query = Query("t1");
  // Two scripted 503 answers and the good one that follows fit exactly into three attempts.
  query.retry.attempts = 3;
  query.retry.shouldRetry = [](const Common::Error& error) {
    return error.GetCode() == 0x02470012;  // 503, as the status error names it
  };
  AccountServer_TenantInfo tenant;
  Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(tenant.name, "Tenant One");
  auto stats = Control("GET", "/_stats");
  ASSERT_TRUE(stats);
  Json::Value counts;
  ASSERT_TRUE(Json::Reader().parse(stats->body, counts)) << stats->body;
  // Two faulted requests plus the successful one give 3. A smaller count would mean the fault rule
  // was not applied as scripted, a larger one that the client went on after success.
  EXPECT_EQ(counts["paths"]["/api/account_server/v2/tenants/t1"].asInt(), 3) << stats->body;

  // Without a filter, a 503 is not retried.
  ASSERT_EQ(Control("POST", "/_faults", R"({"action":"status","status":503})")->status, 201);
  // The attempts stay at 3, so the missing filter is the one change to the query. The lone status
  // code then shows the first 503 being returned to the caller.
  query.retry.shouldRetry = nullptr;
  EXPECT_EQ(Take(AccountServer_Client_GetTenantInfo(&query, &tenant)).Codes(),
            Codes{Code::kOtherStatus});
}

}  // namespace
}  // namespace IntegrationTest
