// The REST endpoints over HTTP: object queries, bearer checks, ids as one encoded path
// segment, registration and deletion.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "server_fixture.h"

namespace LocalServerTest {
namespace {

using RestApiTest = LocalServerTest;

// Sends request bytes as they are (no Content-Length is added) and returns the status
// line of the answer; "" when there is none.
std::string RawStatusLine(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising SIGPIPE,
  // which would end the whole test process. A failed connect or a short send skips the reading, so
  // the answer stays empty.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    ssize_t n = 0;
    // The search covers everything received so far, so a CR and LF that arrive in separate reads
    // are still found. A closed connection (0) or an error (-1) ends the loop as well.
    while (answer.find("\r\n") == std::string::npos &&
           (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  // Without a CRLF, find gives npos and substr returns all that arrived: "" for no answer, or an
  // unfinished line as it is.
  return answer.substr(0, answer.find("\r\n"));
}

// One GET and the answer it must get. The label goes into the trace, so that a failure names its
// row.
struct QueryCase {
  const char* what;
  std::string path;
  httplib::Headers headers;
  int status;
  const char* member;  // checked in the answer: member == value
  const char* value;
};

TEST_F(RestApiTest, QueriesAnswerWithTheStoredObjectOrAnError) {
  const std::string api = kApi;
  // Some rows fix the order of checks: an unknown id without a token gives 401, not 404, so the
  // token is looked at before the id. Others fix the spelling of the scheme: "Bearer" and "bearer"
  // pass, "BEARER" does not, so it is not a plain case-insensitive match.
  const std::vector<QueryCase> cases = {
      {"tenant", api + "/tenants/t1", Bearer(kSeedToken), 200, "parent_id", "root"},
      {"agent", api + "/clients/agent-1", Bearer(kSeedToken), 200, "type", "agent"},
      {"client secret", api + "/clients/agent-1", Bearer(kSeedToken), 200, "client_secret",
       "agent-1-secret"},
      {"storage", api + "/infra/s1", Bearer(kSeedToken), 200, "url", "https://s1.test/"},
      {"lower-case prefix",
       api + "/tenants/t1",
       {{"Authorization", "bearer seed-token"}},
       200,
       "name",
       "Tenant One"},
      {"unknown id", api + "/tenants/nobody", Bearer(kSeedToken), 404, "error", "not_found"},
      {"empty id", api + "/tenants/", Bearer(kSeedToken), 404, "error", "not_found"},
      {"tenant id asked as storage", api + "/infra/t1", Bearer(kSeedToken), 404, "error",
       "not_found"},
      {"no Authorization", api + "/tenants/t1", {}, 401, "error", "invalid_token"},
      {"unknown token", api + "/tenants/t1", Bearer("other"), 401, "error", "invalid_token"},
      {"token without prefix",
       api + "/tenants/t1",
       {{"Authorization", "seed-token"}},
       401,
       "error",
       "invalid_token"},
      {"capital prefix",
       api + "/tenants/t1",
       {{"Authorization", "BEARER seed-token"}},
       401,
       "error",
       "invalid_token"},
      {"prefix only",
       api + "/tenants/t1",
       {{"Authorization", "Bearer "}},
       401,
       "error",
       "invalid_token"},
      {"token checked before id", api + "/tenants/nobody", {}, 401, "error", "invalid_token"},
      {"unknown path", "/api/account_server/v1/tenants/t1", Bearer(kSeedToken), 404, "error",
       "not_found"},
  };
  auto client = Client();
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = client.Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // A body that is not JSON, or lacks the member, yields "" here. No row expects an empty value,
    // so such an answer fails the comparison instead of throwing.
    EXPECT_EQ(JsonOf(result->body)[c.member].asString(), c.value) << result->body;
  }
}

// HTTP/1.1 gives a request without Content-Length or Transfer-Encoding an empty body,
// so such a POST or PUT is routed like any other request (and counted).
TEST_F(RestApiTest, UploadsWithoutABodyAreRoutedLikeOthers) {
  struct Case {
    const char* request_line;
    const char* status;
  };
  // A known path with the wrong method gives 405 and an unknown path 404. The last two rows get
  // past routing and are refused for what they lack: a bearer token for the registration, and the
  // form fields for the token request.
  const std::vector<Case> cases = {
      {"PUT /api/account_server/v2/clients", "405"},
      {"POST /api/account_server/v2/tenants/t1", "405"},
      {"PATCH /idp/token", "405"},
      {"POST /nowhere", "404"},
      {"POST /api/account_server/v2/clients", "401"},
      {"POST /idp/token", "400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request_line);
    // The blank line ends the headers and, with no length given, the request too. A server that
    // waited for a body would send no status line.
    const std::string line = RawStatusLine(
        server_->Port(),
        std::string(c.request_line) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // "HTTP/1.1 405 " has 9 + 3 + 1 = 13 characters; the closing space makes sure that the status
    // has exactly three digits. An empty line just compares unequal.
    EXPECT_EQ(line.substr(0, 13), std::string("HTTP/1.1 ") + c.status + " ") << line;
  }
  const auto stats = Client().Get("/_stats");
  ASSERT_TRUE(stats);
  // A request refused with 405 is still counted. The count is exactly 1 because SetUp cleared the
  // statistics and this line is sent once.
  EXPECT_EQ(JsonOf(stats->body)["requests"]["PUT /api/account_server/v2/clients"].asInt(), 1)
      << stats->body;
}

TEST_F(RestApiTest, AgentAnswerCarriesTenantAndData) {
  const auto result =
      Client().Get((std::string(kApi) + "/clients/agent-1").c_str(), Bearer(kSeedToken));
  ASSERT_TRUE(result);
  // Indexing a const Json::Value gives null for a missing member, and null reads as "", so an
  // absent field fails its check below without an exception.
  const Json::Value agent = JsonOf(result->body);
  EXPECT_EQ(agent["tenant_id"].asString(), "t1");
  EXPECT_EQ(agent["data"]["agent_type"].asString(), "backup");
  EXPECT_EQ(agent["data"]["hostname"].asString(), "host-1");
}

TEST_F(RestApiTest, EncodedIdsAreOnePathSegment) {
  struct Case {
    const char* raw_id;
    int status;
    const char* name;
  };
  // The server must split the path before it decodes the segments: "a%2Fb" stays one segment and
  // becomes the id "a/b", while a literal "a/b" is two segments and gives 404. Both forms of ".."
  // reach the stored tenant, so dot segments are not collapsed. In "p%q" the q is no hex digit and
  // "p%2" ends one digit short; these give 400 rather than 404.
  const std::vector<Case> cases = {
      {"a%2Fb", 200, "slash"},
      {"x%3Fy", 200, "question mark"},
      {"h%23i", 200, "hash"},
      {"p%25q", 200, "percent"},
      {"..", 200, "dot dot"},
      {"%2E%2E", 200, "dot dot"},
      {"sp%20ace%2Bplus", 200, "space and plus"},
      {"line%0Afeed", 200, "line feed"},
      {"a/b", 404, ""},            // a second segment, not the id "a/b"
      {"x?y", 404, ""},            // the id "x" with a query
      {"sp+ace%2Bplus", 404, ""},  // '+' in a path is a plus sign, not a space
      {"p%q", 400, ""},            // broken escapes
      {"p%2", 400, ""},
  };
  auto client = Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw_id);
    const auto result =
        client.Get((std::string(kApi) + "/tenants/" + c.raw_id).c_str(), Bearer(kSeedToken));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
    // The name proves which tenant was found; status 200 alone would also fit a wrongly decoded id
    // that happens to exist. Error rows have no name to compare.
    if (c.status == 200) {
      EXPECT_EQ(JsonOf(result->body)["name"].asString(), c.name);
    }
  }
}

// Builds a complete, valid registration, which the failure cases then break in one place.
// Assigning to a member of "data" creates that object on first use.
Json::Value Registration(const std::string& client_id, const std::string& tenant_id) {
  Json::Value body(Json::objectValue);
  body["client_id"] = client_id;
  body["type"] = "agent";
  body["tenant_id"] = tenant_id;
  body["data"]["agent_type"] = "backup";
  body["data"]["hostname"] = "host-9";
  body["token_endpoint_auth_method"] = "client_secret_post";
  return body;
}

// The header tenant is separate from the tenant_id in the body so that a test can make them
// disagree, which must give 400. The authorization is the whole header value, so a test can also
// leave out the "Bearer " prefix.
httplib::Result Register(httplib::Client& client, const Json::Value& body,
                         const std::string& header_tenant,
                         const std::string& authorization = "Bearer seed-token") {
  const httplib::Headers headers = {{"Authorization", authorization},
                                    {"X-Apigw-Tenant-Id", header_tenant}};
  // No JSON content type: the body is read as JSON whatever the request says it is.
  return client.Post((std::string(kApi) + "/clients").c_str(), headers, body.toStyledString(),
                     "text/plain");
}

TEST_F(RestApiTest, RegisteredClientIsServedAndGetsTokens) {
  auto client = Client();
  // Clients outlive the test that registers them, because the server is shared and SetUp resets
  // only faults and statistics. Each test therefore uses ids of its own; an id already taken would
  // give 409.
  const auto registered = Register(client, Registration("reg-1", "t1"), "t1");
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->status, 201) << registered->body;
  const Json::Value credentials = JsonOf(registered->body);
  EXPECT_EQ(credentials["client_id"].asString(), "reg-1");
  const std::string secret = credentials["client_secret"].asString();
  EXPECT_FALSE(secret.empty());
  EXPECT_FALSE(credentials["registration_access_token"].asString().empty());

  const auto stored =
      client.Get((std::string(kApi) + "/clients/reg-1").c_str(), Bearer(kSeedToken));
  ASSERT_TRUE(stored);
  const Json::Value agent = JsonOf(stored->body);
  // The stored object must show the very secret that was handed out at registration, not a new or
  // masked one.
  EXPECT_EQ(agent["client_secret"].asString(), secret);
  EXPECT_EQ(agent["tenant_id"].asString(), "t1");
  EXPECT_EQ(agent["data"]["hostname"].asString(), "host-9");

  // The secret goes into the form without encoding, which relies on generated secrets having no
  // characters with a meaning in forms, such as '&', '+' or '%'.
  const auto token = client.Post(
      "/idp/token", "grant_type=client_credentials&client_id=reg-1&client_secret=" + secret,
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->status, 200) << token->body;
}

TEST_F(RestApiTest, EachRegistrationGetsItsOwnSecret) {
  auto client = Client();
  // The two bodies differ only in client_id, so neither call is a repeat. If both answers lacked a
  // secret, both would read as "" and the comparison would fail, as it should.
  const auto first = Register(client, Registration("reg-2a", "t1"), "t1");
  const auto second = Register(client, Registration("reg-2b", "t1"), "t1");
  ASSERT_TRUE(first && second);
  EXPECT_NE(JsonOf(first->body)["client_secret"].asString(),
            JsonOf(second->body)["client_secret"].asString());
}

TEST_F(RestApiTest, RegistrationFailures) {
  struct Case {
    const char* what;
    Json::Value body;
    std::string header_tenant;
    std::string authorization;
    int status;
    const char* error;
  };
  // Each row starts from a valid registration and spoils one thing, so that the status has a
  // single possible cause.
  Json::Value no_id = Registration("reg-3", "t1");
  no_id.removeMember("client_id");
  Json::Value data_not_object = Registration("reg-3", "t1");
  data_not_object["data"] = "text";
  // "unknown tenant" puts t9 in both the header and the body; otherwise the mismatch of the two
  // would already explain the 400. Json::Value("text") is sent as a quoted string, which is valid
  // JSON but not an object. The repeated seed client is valid in all but its id and gets its own
  // error name.
  const std::vector<Case> cases = {
      {"seed client again", Registration("agent-1", "t1"), "t1", "Bearer seed-token", 409,
       "ReasonClientAlreadyRegistered"},
      {"header tenant differs", Registration("reg-3", "t1"), "t2", "Bearer seed-token", 400,
       "invalid_request"},
      {"unknown tenant", Registration("reg-3", "t9"), "t9", "Bearer seed-token", 400,
       "invalid_request"},
      {"no client_id", no_id, "t1", "Bearer seed-token", 400, "invalid_request"},
      {"data not an object", data_not_object, "t1", "Bearer seed-token", 400, "invalid_request"},
      {"body not an object", Json::Value("text"), "t1", "Bearer seed-token", 400,
       "invalid_request"},
      {"unknown token", Registration("reg-3", "t1"), "t1", "Bearer other", 401, "invalid_token"},
      {"token without prefix", Registration("reg-3", "t1"), "t1", "seed-token", 401,
       "invalid_token"},
  };
  auto client = Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = Register(client, c.body, c.header_tenant, c.authorization);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
    EXPECT_EQ(JsonOf(result->body)["error"].asString(), c.error);
  }
  // None of the failures registered anything.
  const auto stored =
      client.Get((std::string(kApi) + "/clients/reg-3").c_str(), Bearer(kSeedToken));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 404);
}

TEST_F(RestApiTest, RepeatedRegistrationIsAConflict) {
  auto client = Client();
  ASSERT_EQ(Register(client, Registration("reg-4", "t1"), "t1")->status, 201);
  // The body is identical to the first, and that does not make the call a harmless repeat: a taken
  // id is a conflict whatever comes with it.
  const auto repeat = Register(client, Registration("reg-4", "t1"), "t1");
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->status, 409);
  EXPECT_EQ(JsonOf(repeat->body)["error"].asString(), "ReasonClientAlreadyRegistered");
}

TEST_F(RestApiTest, DeletionRemovesTheClientAndItsTokens) {
  auto client = Client();
  const auto registered = Register(client, Registration("reg-5", "t1"), "t1");
  ASSERT_TRUE(registered);
  const std::string secret = JsonOf(registered->body)["client_secret"].asString();
  // The token has to be issued before the deletion, since the test is about a token that was valid
  // and then loses its client.
  const auto issued = client.Post(
      "/idp/token", "grant_type=client_credentials&client_id=reg-5&client_secret=" + secret,
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(issued);
  const std::string token = JsonOf(issued->body)["access_token"].asString();
  const std::string path = std::string(kApi) + "/clients/reg-5";

  // The order of these calls matters. The delete without a token must leave the client in place,
  // or the next one could not give 204. After that both the GET and a second delete give 404, so
  // deleting twice is not reported as success.
  EXPECT_EQ(client.Delete(path.c_str(), {}, "{}\n", "text/plain")->status, 401);
  EXPECT_EQ(client.Delete(path.c_str(), Bearer(kSeedToken), "{}\n", "text/plain")->status, 204);
  EXPECT_EQ(client.Get(path.c_str(), Bearer(kSeedToken))->status, 404);
  EXPECT_EQ(client.Delete(path.c_str(), Bearer(kSeedToken))->status, 404);
  // Tenant t1 still exists and the endpoint checks the token first, so the 401 means that the
  // token went with its client.
  EXPECT_EQ(client.Get((std::string(kApi) + "/tenants/t1").c_str(), Bearer(token))->status, 401)
      << "a deleted client's token still works";
  // Deletion frees the id: a leftover entry would give 409 here.
  EXPECT_EQ(Register(client, Registration("reg-5", "t1"), "t1")->status, 201)
      << "a deleted id cannot be registered again";
}

TEST_F(RestApiTest, RegistrationTokenMayDeleteItsOwnClientOnly) {
  auto client = Client();
  const auto own = Register(client, Registration("reg-6a", "t1"), "t1");
  ASSERT_TRUE(Register(client, Registration("reg-6b", "t1"), "t1"));
  ASSERT_TRUE(own);
  const std::string token = JsonOf(own->body)["registration_access_token"].asString();
  // The other client is tried first, while reg-6a still exists. After the deletion of reg-6a, a
  // 401 could also mean that its token had gone with it.
  EXPECT_EQ(client.Delete((std::string(kApi) + "/clients/reg-6b").c_str(), Bearer(token))->status,
            401);
  EXPECT_EQ(client.Delete((std::string(kApi) + "/clients/reg-6a").c_str(), Bearer(token))->status,
            204);
}

}  // namespace
}  // namespace LocalServerTest
