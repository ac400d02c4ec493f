// The four info queries: the request as sent, the bearer token, the id as one path
// segment, and how each answer is checked and copied.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "error_bytes.h"
#include "rest_fixture.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;

// Drives the four info queries through the fake HTTP library and checks both ends: the request
// that went out and what the caller's result holds afterwards. The request tests queue no reply
// and look only at the recorded request. The answer tests go through Answer, which queues a body,
// runs the query and decodes the error chain, and ExpectOutcome compares that with a table row.
// Results are preset to "old" there, which tells an untouched member from one that was written
// empty.
class InfoQueriesTest : public RestFixture {
 protected:
  // Result is deduced from both the entry point and the result argument, so pairing a query with
  // another query's result type does not compile.
  template <typename Result>
  using Entry = AccountServer_Error* (*)(const AccountServer_InfoQuery*, Result*);

  // Runs one query answered 200 with body; result is preset by the caller.
  template <typename Result>
  std::vector<DecodedRecord> Answer(Entry<Result> entry, const std::string& body, Result& result) {
    // The reply must be queued before the call, because the call sends its request and returns the
    // outcome in one go.
    FakeHttp::PushReply(Reply::Response(200, body));
    const AccountServer_InfoQuery query = Query();
    // A success decodes to an empty chain, and ExpectOutcome relies on that to tell it from a
    // failure.
    return TakeChain(entry(&query, &result));
  }
};

TEST_F(InfoQueriesTest, SendsAnAuthenticatedGet) {
  // The agent query and the secret query read the same /clients/ resource and differ only in what
  // they take from the answer, so that path occurs twice.
  const struct {
    const char* path;
    // The std::function hides the different result types, which lets one loop run all four calls.
    std::function<AccountServer_Error*(const AccountServer_InfoQuery&)> call;
  } operations[] = {
      {"/tenants/",
       [](const AccountServer_InfoQuery& q) {
         AccountServer_TenantInfo r;
         return AccountServer_Client_GetTenantInfo(&q, &r);
       }},
      {"/clients/",
       [](const AccountServer_InfoQuery& q) {
         AccountServer_AgentInfo r;
         return AccountServer_Client_GetAgentInfo(&q, &r);
       }},
      {"/infra/",
       [](const AccountServer_InfoQuery& q) {
         AccountServer_StorageInfo r;
         return AccountServer_Client_GetStorageInfo(&q, &r);
       }},
      {"/clients/",
       [](const AccountServer_InfoQuery& q) {
         std::string r;
         return AccountServer_Client_GetClientSecret(&q, &r);
       }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.path);
    // OnlyRequest expects exactly one recorded request, so the previous row's record has to go
    // first.
    FakeHttp::Reset();
    // The outcome does not matter here, but the caller still has to delete the returned error.
    AccountServer_DeleteError(operation.call(Query("42")));
    const FakeHttp::SentRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, Http::Method::Get);
    EXPECT_EQ(sent.version, Http::Version::Http11);
    EXPECT_EQ(sent.url,
              std::string("http://as.test/api/account_server/v2") + operation.path + "42");
    // Comparing the whole map also rules out additional headers, and HeadersOf fails on a repeated
    // name.
    EXPECT_EQ(HeadersOf(sent),
              (Headers{{"Authorization", "Bearer tok"}, {"X-Requested-With", "XMLHttpRequest"}}));
    EXPECT_EQ(sent.body, "");
  }
}

TEST_F(InfoQueriesTest, TokenGetsTheBearerPrefixOnlyWhenMissing) {
  // Only "Bearer " and "bearer ", each with its space, count as a prefix and are sent as given.
  // "BEARER tok" and a bare "Bearer" get the prefix put in front, and an empty token leaves just
  // "Bearer ".
  const struct {
    std::string token;
    std::string header;
  } cases[] = {
      {"tok", "Bearer tok"},        {"Bearer tok", "Bearer tok"},
      {"bearer tok", "bearer tok"}, {"BEARER tok", "Bearer BEARER tok"},
      {"Bearer", "Bearer Bearer"},  {"", "Bearer "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    FakeHttp::Reset();
    AccountServer_InfoQuery query = Query();
    query.accessToken = c.token;
    std::string secret;
    AccountServer_DeleteError(AccountServer_Client_GetClientSecret(&query, &secret));
    // at() throws when the header is absent, which gtest reports as a failure, so a missing header
    // cannot pass for an empty one.
    EXPECT_EQ(HeadersOf(OnlyRequest()).at("Authorization"), c.header);
  }
}

TEST_F(InfoQueriesTest, IdIsOnePathSegmentAndTheBaseUrlStaysAsGiven) {
  // Reserved characters in the id are percent-encoded so that they cannot start a new segment, a
  // query or a fragment: "a/b" becomes "a%2Fb". Dots normally stay as they are, as in
  // "..%2F..%2Fv1%2Fall", but an id of just ".." becomes "%2E%2E", since it would otherwise be a
  // parent-directory segment. The base URL is joined unchanged, so its trailing slash gives a
  // double slash.
  const struct {
    std::string baseUrl;
    std::string id;
    std::string url;
  } cases[] = {
      {"http://as.test", "t1", "http://as.test/api/account_server/v2/tenants/t1"},
      {"http://as.test/", "t1", "http://as.test//api/account_server/v2/tenants/t1"},
      {"http://as.test", "a/b", "http://as.test/api/account_server/v2/tenants/a%2Fb"},
      {"http://as.test", "x?admin=1#f",
       "http://as.test/api/account_server/v2/tenants/x%3Fadmin%3D1%23f"},
      {"http://as.test", "50%", "http://as.test/api/account_server/v2/tenants/50%25"},
      {"http://as.test", "../../v1/all",
       "http://as.test/api/account_server/v2/tenants/..%2F..%2Fv1%2Fall"},
      {"http://as.test", "..", "http://as.test/api/account_server/v2/tenants/%2E%2E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    FakeHttp::Reset();
    AccountServer_InfoQuery query = Query(c.id);
    query.baseUrl = c.baseUrl;
    AccountServer_TenantInfo tenant;
    AccountServer_DeleteError(AccountServer_Client_GetTenantInfo(&query, &tenant));
    EXPECT_EQ(OnlyRequest().url, c.url);
  }
}

TEST_F(InfoQueriesTest, NotFoundWrapsTheStatusError) {
  FakeHttp::PushReply(Reply::Response(404, ""));
  const AccountServer_InfoQuery query = Query();
  AccountServer_TenantInfo tenant;
  const std::vector<DecodedRecord> chain =
      TakeChain(AccountServer_Client_GetTenantInfo(&query, &tenant));
  // The chain runs from the outermost record to the cause: a 404 gives the status error
  // 0x0295002E, wrapped in 0x00040011.
  ASSERT_EQ(Codes(chain), (std::vector<uint32_t>{0x00040011, 0x0295002E}));
  ExpectRestRecord(chain[0], 0x00040011, 227, "GetInfoJson");
  EXPECT_EQ(chain[0].message, "");
  ExpectRestRecord(chain[1], 0x0295002E, 224, "GetInfoJson");

  // A 403 gets no such wrapper: the status error itself heads the chain, and its cause follows.
  FakeHttp::PushReply(Reply::Response(403, ""));
  EXPECT_EQ(Codes(TakeChain(AccountServer_Client_GetTenantInfo(&query, &tenant))),
            (std::vector<uint32_t>{0x02950015, 0x00040014}));
}

// Expected outcome of an answer: the result's members, or the failure's head.
struct Outcome {
  std::vector<std::string> members;  // empty: a failure
  uint32_t code = 0;
  uint32_t line = 0;
};

// An empty list would read as a failure, so a success with nothing in it is still written with one
// empty string per member, as in Members({""}).
Outcome Members(std::vector<std::string> members) { return Outcome{std::move(members), 0, 0}; }
// Only the head of the chain is described; causes below it are not compared.
Outcome Fails(uint32_t code, uint32_t line) { return Outcome{{}, code, line}; }

// Checks a result or, for a failure, the head and that nothing was written.
void ExpectOutcome(const std::vector<DecodedRecord>& chain, const Outcome& expected,
                   const std::vector<std::string>& members, const std::vector<std::string>& old) {
  if (expected.members.empty()) {
    // ASSERT returns from this helper only, so the caller's loop still goes on to its next row.
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain[0].code, expected.code);
    EXPECT_EQ(chain[0].Line(), expected.line);
    EXPECT_EQ(members, old) << "a failed call writes nothing";
  } else {
    EXPECT_TRUE(chain.empty()) << std::hex << (chain.empty() ? 0 : chain[0].code);
    EXPECT_EQ(members, expected.members);
  }
}

TEST_F(InfoQueriesTest, TenantAnswers) {
  const struct {
    std::string body;
    Outcome outcome;
  } cases[] = {
      {R"({"name":"n","parent_id":"p","other":5})", Members({"n", "p"})},
      {R"({"name":"n"})", Members({"n", ""})},
      {R"({"name":true,"parent_id":null})", Members({"true", ""})},
      {"// comment\n{\"name\":\"n\"}", Members({"n", ""})},
      {R"({"name":"n"} trailing text)", Members({"n", ""})},
      {R"({"name":5})", Fails(0x00040011, 371)},
      {R"({"name":"n","parent_id":["p"]})", Fails(0x00040011, 371)},
      {R"({"name":{"first":"n"}})", Fails(0x00040011, 371)},
      {R"(["n"])", Fails(0x00040011, 371)},
      {R"("n")", Fails(0x00040011, 371)},
      {"null", Fails(0x00040011, 371)},
      {"not json", Fails(0x02900001, 427)},
      {"", Fails(0x02900001, 427)},
      {"  \n", Fails(0x02900001, 427)},
      // Deeper than jsoncpp's stack limit: it throws instead of failing the parse.
      {std::string(1000, '['), Fails(0x02900001, 427)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    AccountServer_TenantInfo tenant{"old", "old"};
    const auto chain = Answer(AccountServer_Client_GetTenantInfo, c.body, tenant);
    // The members must be listed in the order the rows use, name before parent id.
    ExpectOutcome(chain, c.outcome, {tenant.name, tenant.parentId}, {"old", "old"});
  }
}

TEST_F(InfoQueriesTest, AnswerThatIsNotJsonQuotesTheBody) {
  AccountServer_TenantInfo tenant;
  std::vector<DecodedRecord> chain = Answer(AccountServer_Client_GetTenantInfo, "<html>", tenant);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].message, "Failed to parse response json: <html>");
  // This record lies outside the rest_api_impl family, so ExpectRestRecord does not fit and the
  // site is given in full.
  EXPECT_EQ(chain[0].site, 0x14BA59A6B14F241FULL);
  EXPECT_EQ(chain[0].File(), "enterprise/rest_api/common/impl/http_format");
  EXPECT_EQ(chain[0].Function(), "ParseJson");

  // An empty body still gets the prefix, with nothing after it.
  chain = Answer(AccountServer_Client_GetTenantInfo, "", tenant);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].message, "Failed to parse response json: ");
}

TEST_F(InfoQueriesTest, AgentAnswers) {
  const struct {
    std::string body;
    Outcome outcome;
  } cases[] = {
      {R"({"type":"agent","tenant_id":"t","data":{"agent_type":"a","hostname":"h"}})",
       Members({"t", "a", "h"})},
      {R"({"type":"agent","tenant_id":"t"})", Members({"t", "", ""})},
      {R"({"type":"agent","data":null})", Members({"", "", ""})},
      {R"({"type":"agent","data":{"hostname":false}})", Members({"", "", "false"})},
      {R"({"type":"Agent","tenant_id":"t"})", Fails(0x00040011, 391)},
      {R"({"tenant_id":"t"})", Fails(0x00040011, 391)},
      {R"({"type":true})", Fails(0x00040011, 391)},
      {R"({"type":1})", Fails(0x00040011, 393)},
      {R"({"type":"agent","data":["a","h"]})", Fails(0x00040011, 393)},
      {R"({"type":"agent","data":"h"})", Fails(0x00040011, 393)},
      {R"({"type":"agent","data":{"hostname":7}})", Fails(0x00040011, 393)},
      {R"({"type":"agent","tenant_id":{}})", Fails(0x00040011, 393)},
      {R"([{"type":"agent"}])", Fails(0x00040011, 393)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    AccountServer_AgentInfo agent{"old", "old", "old"};
    const auto chain = Answer(AccountServer_Client_GetAgentInfo, c.body, agent);
    ExpectOutcome(chain, c.outcome, {agent.tenantId, agent.agentType, agent.hostname},
                  {"old", "old", "old"});
  }
}

TEST_F(InfoQueriesTest, StorageAnswers) {
  const struct {
    std::string body;
    Outcome outcome;
  } cases[] = {
      {R"({"capabilities":["zolt+murin2.0"],"url":"u","name":"n"})", Members({"n", "u"})},
      {R"({"capabilities":["zolt+murin2.0"]})", Members({"", ""})},
      {R"({"capabilities":["zolt+murin2.0","x"],"url":"u"})", Fails(0x00040011, 201)},
      {R"({"capabilities":[],"url":"u"})", Fails(0x00040011, 201)},
      {R"({"capabilities":["zolt+murin2.1"]})", Fails(0x00040011, 201)},
      {R"({"capabilities":["ZOLT+MURIN2.0"]})", Fails(0x00040011, 201)},
      {R"({"capabilities":[["zolt+murin2.0"]]})", Fails(0x00040011, 201)},
      {R"({"capabilities":"zolt+murin2.0"})", Fails(0x00040011, 201)},
      {R"({"capabilities":{"a":"zolt+murin2.0"}})", Fails(0x00040011, 201)},
      {R"({"url":"u","name":"n"})", Fails(0x00040011, 201)},
      {R"({"capabilities":["zolt+murin2.0"],"url":42})", Fails(0x00040011, 405)},
      {R"(["zolt+murin2.0"])", Fails(0x00040011, 405)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    AccountServer_StorageInfo storage{"old", "old"};
    const auto chain = Answer(AccountServer_Client_GetStorageInfo, c.body, storage);
    // Name comes before url here, so the first row expects {"n", "u"} although its body has them
    // the other way round.
    ExpectOutcome(chain, c.outcome, {storage.name, storage.url}, {"old", "old"});
  }
}

TEST_F(InfoQueriesTest, ClientSecretAnswers) {
  // An object without the secret is a success that overwrites "old" with an empty string; callers
  // get no error for it. A number is refused, not converted.
  const struct {
    std::string body;
    Outcome outcome;
  } cases[] = {
      {R"({"client_secret":"s3","client_id":"c"})", Members({"s3"})},
      {R"({})", Members({""})},
      {R"({"client_secret":12345})", Fails(0x00040011, 415)},
      {R"({"client_secret":["s"]})", Fails(0x00040011, 415)},
      {"7", Fails(0x00040011, 415)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string secret = "old";
    const auto chain = Answer(AccountServer_Client_GetClientSecret, c.body, secret);
    ExpectOutcome(chain, c.outcome, {secret}, {"old"});
  }
}

}  // namespace
}  // namespace RestTest
