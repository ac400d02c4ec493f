// The seven operations end to end over the real libhttp, against a loopback server
// that checks every request byte for byte, over plain HTTP and over TLS; keep-alive
// reuse, certificate trust and proxies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/raw_server.h"
#include "support/registration_builder.h"
#include "support/test_certificates.h"

namespace IntegrationTest {
namespace {

using TestSupport::Answer;
using TestSupport::Certificates;
using TestSupport::HttpResponse;
using TestSupport::JsonResponse;
using TestSupport::RawServer;
using TestSupport::Respond;
using TestSupport::SeenRequest;
using TestSupport::TlsFiles;

// Set on the client in SetUp. Six operations are expected to send it; the token request sends the
// agent named in its own parameters instead.
constexpr char kHostAgent[] = "integration-host/1";

// One row of the table: how to make the call, what the server answers, and the request and result
// that must follow. The base URL is an argument of call because the server's port is known only
// once it runs.
struct OperationCase {
  const char* name;
  // Runs the operation against base and returns its outcome and the result it wrote.
  std::function<Outcome(const std::string& base, std::string& result)> call;
  // The complete raw response, status line and headers included, which the server sends back as it
  // is.
  std::string answer;
  std::string requestLine;                     // with the target as sent
  // Names are in lower case, because the test compares the full list with HeaderNames(); a header
  // the library adds without being listed here fails the case.
  std::map<std::string, std::string> headers;  // every header but Host and Content-Length
  // Empty means that the request must not carry a Content-Length either.
  std::string body;
  // The fields read by call, joined by '|', so that one comparison covers them all.
  std::string result;
};

Outcome CallTenant(const std::string& base, std::string& result) {
  // The token has no scheme here, while the table expects "Bearer tok-1": the library has to add
  // it.
  const AccountServer_InfoQuery query = InfoQuery(base, "t1", "tok-1");
  AccountServer_TenantInfo info;
  Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
  result = info.name + "|" + info.parentId;
  return outcome;
}

Outcome CallAgent(const std::string& base, std::string& result) {
  // This token already names its scheme and must arrive as "Bearer tok-2", not with a second
  // "Bearer" in front.
  const AccountServer_InfoQuery query = InfoQuery(base, "a1", "Bearer tok-2");
  AccountServer_AgentInfo info;
  Outcome outcome = Take(AccountServer_Client_GetAgentInfo(&query, &info));
  result = info.tenantId + "|" + info.agentType + "|" + info.hostname;
  return outcome;
}

Outcome CallStorage(const std::string& base, std::string& result) {
  // The scheme in lower case counts as a scheme too: the header must be "bearer tok-3", with
  // neither its case changed nor a prefix added.
  const AccountServer_InfoQuery query = InfoQuery(base, "s1", "bearer tok-3");
  AccountServer_StorageInfo info;
  Outcome outcome = Take(AccountServer_Client_GetStorageInfo(&query, &info));
  result = info.name + "|" + info.url;
  return outcome;
}

Outcome CallSecret(const std::string& base, std::string& result) {
  const AccountServer_InfoQuery query = InfoQuery(base, "c1", "tok-4");
  // The secret is written straight into result, so there is no record to join from.
  return Take(AccountServer_Client_GetClientSecret(&query, &result));
}

Outcome CallRegister(const std::string& base, std::string& result) {
  const auto params = TestSupport::RegistrationBuilder(base)
                          .Client("c2")
                          .Tenant("t1")
                          .BackupAgent("h2", "client_secret_post")
                          .Authorization("Bearer reg-token")
                          .Build();
  AccountServer_AuthClientCredentials credentials;
  // Filled in before the call and expected back as "keep" in "c2|s2|keep|rat2", which shows that
  // the call fills the other fields without resetting this one.
  credentials.reserved = "keep";
  Outcome outcome = Take(AccountServer_Client_RegisterAuthClient(&params, &credentials));
  result = credentials.clientId + "|" + credentials.clientSecret + "|" + credentials.reserved +
           "|" + credentials.registrationAccessToken;
  return outcome;
}

Outcome CallUnregister(const std::string& base, std::string& result) {
  AccountServer_UnregisterAuthClientParams params{base, "c2", "Bearer rat2"};
  // A 204 answer holds nothing to read, so this fixed text only satisfies the common result check;
  // whether the call worked is told by its outcome alone.
  result = "done";
  return Take(AccountServer_Client_UnregisterAuthClient(&params));
}

Outcome CallToken(const std::string& base, std::string& result) {
  AccountServer_ClientTokenParams params;
  params.baseUrl = base;
  params.clientId = "c3";
  params.clientSecret = "s3";
  params.scope = "storage";
  // A user agent given with the call must win over the client's own setting, kHostAgent.
  params.userAgent = "token-agent/2";
  return Take(AccountServer_Client_GetClientToken(&params, &result));
}

// Compared byte for byte with the body sent: the three-space indentation, the spaces around the
// colons, the alphabetical member order and the final newline all count. A change of the library's
// JSON writer settings therefore shows up here.
const std::string kRegistrationBody =
    "{\n"
    "   \"client_id\" : \"c2\",\n"
    "   \"data\" : {\n"
    "      \"agent_type\" : \"backup\",\n"
    "      \"hostname\" : \"h2\"\n"
    "   },\n"
    "   \"tenant_id\" : \"t1\",\n"
    "   \"token_endpoint_auth_method\" : \"client_secret_post\",\n"
    "   \"type\" : \"agent\"\n"
    "}\n";

// Builds the table anew for each test. The rows don't depend on each other: the unregistration
// uses the token "rat2" that the registration answer hands out, but passes it as a literal, so
// rows can be reordered or run alone.
std::vector<OperationCase> Operations() {
  // The headers shared by the four GET queries; the other three operations list theirs in full,
  // since they differ in more than the token.
  const std::map<std::string, std::string> bearer = {{"x-requested-with", "XMLHttpRequest"},
                                                     {"user-agent", kHostAgent}};
  // Works on a copy of the shared headers, so that one row's token can't leak into the next.
  auto with = [&](const char* token) {
    auto headers = bearer;
    headers["authorization"] = token;
    return headers;
  };
  return {
      {"tenant", CallTenant, JsonResponse(200, R"({"name":"Acme","parent_id":"root"})"),
       "GET /api/account_server/v2/tenants/t1 HTTP/1.1", with("Bearer tok-1"), "", "Acme|root"},
      {"agent", CallAgent,
       JsonResponse(200, R"({"type":"agent","tenant_id":"t1",)"
                         R"("data":{"agent_type":"backup","hostname":"h1"}})"),
       "GET /api/account_server/v2/clients/a1 HTTP/1.1", with("Bearer tok-2"), "", "t1|backup|h1"},
      {"storage", CallStorage,
       JsonResponse(200, R"({"name":"Store","url":"https://s.example/",)"
                         R"("capabilities":["zolt+murin2.0"]})"),
       "GET /api/account_server/v2/infra/s1 HTTP/1.1", with("bearer tok-3"), "",
       "Store|https://s.example/"},
      {"client secret", CallSecret, JsonResponse(200, R"({"client_secret":"sec-1"})"),
       "GET /api/account_server/v2/clients/c1 HTTP/1.1", with("Bearer tok-4"), "", "sec-1"},
      {"register",
       CallRegister,
       JsonResponse(201, R"({"client_id":"c2","client_secret":"s2",)"
                         R"("registration_access_token":"rat2"})"),
       "POST /api/account_server/v2/clients HTTP/1.1",
       {{"authorization", "Bearer reg-token"},
        {"x-apigw-tenant-id", "t1"},
        {"user-agent", kHostAgent}},
       kRegistrationBody,
       "c2|s2|keep|rat2"},
      {"unregister",
       CallUnregister,
       HttpResponse(204, ""),
       "DELETE /api/account_server/v2/clients/c2 HTTP/1.1",
       {{"authorization", "Bearer rat2"}, {"user-agent", kHostAgent}},
       "{}\n",
       "done"},
      {"token",
       CallToken,
       JsonResponse(200, R"({"access_token":"at3","token_type":"Bearer","expires_in":3600})"),
       "POST /idp/token HTTP/1.1",
       {{"x-requested-with", "XMLHttpRequest"},
        {"content-type", "application/x-www-form-urlencoded"},
        {"user-agent", "token-agent/2"}},
       "grant_type=client_credentials&client_id=c3&client_secret=s3&scope=storage",
       "at3"},
  };
}

// Every request is answered with the answer the test set last.
class AnswerSlot {
 public:
  // The test sets the answer while the server's callback reads it, possibly on another thread, so
  // both sides take the lock.
  void Set(std::string answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
  }
  // Returns a copy made under the lock; a reference would let a later Set change the text while it
  // is being sent.
  std::string Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answer_;
  }

 private:
  mutable std::mutex mutex_;
  std::string answer_;
};

// Runs each test twice: the parameter is false for plain HTTP and true for TLS.
class EndToEndTest : public ClientTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    const bool tls = GetParam();
    if (tls) {
      // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with
      // server_ still null.
      ASSERT_TRUE(Certificates().made) << "openssl could not make the test certificates";
    }
    const TlsFiles files{Certificates().serverCert, Certificates().serverKey};
    // The callback looks up the slot at each request, so one server, and one kept connection, can
    // serve different answers in turn. A null TlsFiles pointer selects plain HTTP.
    server_ = std::make_unique<RawServer>(
        Respond([this](const SeenRequest&) { return answer_.Get(); }), tls ? &files : nullptr);
    Http::Client::Settings settings = QuickSettings();
    settings.userAgent = kHostAgent;
    // The server's certificate comes from the test's own CA; without this the client would refuse
    // the handshake, as TlsTrustTest checks.
    if (tls) settings.caFile = Certificates().caFile;
    StartClient(settings);
  }

  // Declared before server_ and so destroyed after it, because the server's callback reads this
  // slot through the fixture.
  AnswerSlot answer_;
  std::unique_ptr<RawServer> server_;
};

// Runs the table against one server and compares the whole request, header names included, so that
// both a missing and an additional header are noticed.
TEST_P(EndToEndTest, EachOperationSendsExactlyItsRequestAndReadsTheAnswer) {
  size_t sent = 0;
  for (const OperationCase& c : Operations()) {
    SCOPED_TRACE(c.name);
    // Must come before the call, or the server would answer with the previous row's response.
    answer_.Set(c.answer);
    std::string result;
    Outcome outcome = c.call(server_->BaseUrl(), result);
    ASSERT_FALSE(outcome.failed) << outcome.Text();
    EXPECT_EQ(result, c.result);
    // Each call may send one request only: after the third row the server must have seen exactly
    // 3. The check is fatal because the next line takes the last request as this row's.
    ASSERT_EQ(server_->Requests().size(), ++sent);
    const SeenRequest request = server_->Requests().back();
    EXPECT_EQ(request.method + " " + request.target + " " + request.version, c.requestLine);
    // Builds the complete list of expected names: host, content-length if there is a body, and the
    // row's own headers. It is sorted below to match the order of HeaderNames().
    std::vector<std::string> names = {"host"};
    if (!c.body.empty()) names.push_back("content-length");
    for (const auto& header : c.headers) {
      names.push_back(header.first);
      EXPECT_EQ(request.Header(header.first), header.second) << header.first;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(request.HeaderNames(), names);
    // The port belongs in Host, since it is not the default of either scheme.
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_->Port()));
    EXPECT_EQ(request.body, c.body);
    if (!c.body.empty()) {
      EXPECT_EQ(request.Header("Content-Length"), std::to_string(c.body.size()));
    }
  }
}

// 21 calls go three times through the seven operations (i = 7 is the tenant query again), so GET,
// POST and DELETE, and the 204 without a body, all have to leave the connection usable for the
// next call.
TEST_P(EndToEndTest, SequentialCallsReuseOneConnection) {
  const std::vector<OperationCase> operations = Operations();
  for (int i = 0; i < 21; ++i) {
    const OperationCase& c = operations[static_cast<size_t>(i) % operations.size()];
    answer_.Set(c.answer);
    std::string result;
    ASSERT_FALSE(c.call(server_->BaseUrl(), result).failed) << c.name;
  }
  EXPECT_EQ(server_->Requests().size(), 21u);
  // A single reconnect anywhere in the sequence would make this 2.
  EXPECT_EQ(server_->Connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, EndToEndTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Gives the instances readable names, ending in /Http and /Https rather
                           // than /0 and /1.
                           return info.param ? "Https" : "Http";
                         });

using TlsTrustTest = ClientTest;

TEST_F(TlsTrustTest, UntrustedOrMismatchedCertificatesAreRefusedUnlessInsecureIsAllowed) {
  ASSERT_TRUE(Certificates().made);
  const TlsFiles files{Certificates().serverCert, Certificates().serverKey};
  RawServer server(Answer(JsonResponse(200, R"({"name":"Secure","parent_id":"p"})")), &files);
  struct Case {
    const char* name;
    bool trustTestCa;
    bool allowInsecure;
    const char* host;
    bool succeeds;
  } const cases[] = {
      {"signed by the trusted CA", true, false, "127.0.0.1", true},
      {"unknown CA", false, false, "127.0.0.1", false},
      {"unknown CA, insecure allowed", false, true, "127.0.0.1", true},
      {"name not in the certificate", true, false, "localhost", false},
      {"name not in the certificate, insecure allowed", true, true, "localhost", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Http::Client::Settings settings = QuickSettings();
    if (c.trustTestCa) settings.caFile = Certificates().caFile;
    settings.allowInsecureTls = c.allowInsecure;
    // Trust is part of the client's settings, so every case needs a new client; it replaces the
    // one of the case before.
    StartClient(settings);
    const std::string base = std::string("https://") + c.host + ":" + std::to_string(server.Port());
    const AccountServer_InfoQuery query = InfoQuery(base, "t1");
    AccountServer_TenantInfo info;
    // A marker that a refused call must leave in place and a successful one must overwrite.
    info.name = "untouched";
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
    if (c.succeeds) {
      EXPECT_FALSE(outcome.failed) << outcome.Text();
      EXPECT_EQ(info.name, "Secure");
    } else {
      // Compares the whole chain: the general "unavailable" code first, then libhttp's TLS cause,
      // and nothing after it.
      EXPECT_EQ(outcome.Codes(), (std::vector<uint32_t>{Code::kUnavailable, HttpCode::kTlsFailed}))
          << outcome.Text();
      EXPECT_EQ(info.name, "untouched");
    }
  }
  // Three of the five cases succeed, the first, third and fifth, and each sends one request.
  EXPECT_EQ(server.Requests().size(), 3u) << "refused handshakes carry no request";
}

TEST_F(ClientTest, ProxySettingSendsEveryRequestThroughTheProxy) {
  // The proxy answers itself; the origin's name never needs to resolve.
  RawServer proxy(Answer(JsonResponse(200, R"({"name":"Proxied","parent_id":"p"})")));
  Http::Client::Settings settings = QuickSettings();
  settings.proxy = proxy.BaseUrl();
  StartClient(settings);
  // The .invalid domain is reserved and never resolves, so the call can only succeed if the client
  // leaves the name to the proxy.
  const AccountServer_InfoQuery query = InfoQuery("http://accounts.example.invalid", "t1");
  AccountServer_TenantInfo info;
  Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &info));
  ASSERT_FALSE(outcome.failed) << outcome.Text();
  EXPECT_EQ(info.name, "Proxied");
  // Fatal, because the next line reads element 0.
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const SeenRequest request = proxy.Requests()[0];
  // A plain HTTP proxy gets the full URL in the request line, where an origin server would get the
  // path alone; this proves that the client knew it was talking to a proxy.
  EXPECT_EQ(request.target, "http://accounts.example.invalid/api/account_server/v2/tenants/t1");
  EXPECT_EQ(request.Header("Authorization"), "Bearer good-token");
}

}  // namespace
}  // namespace IntegrationTest
