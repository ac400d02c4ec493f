// The operations the library sends once (registration, unregistration, a token
// request without retries) reach the server once, even when the kept-alive
// connection they go out on dies after the server has read them whole.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/raw_server.h"
#include "support/registration_builder.h"

namespace IntegrationTest {
namespace {

using TestSupport::HttpResponse;
using TestSupport::JsonResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using Codes = std::vector<uint32_t>;

const std::string kTenantAnswer = JsonResponse(200, R"({"name":"n","parent_id":"p"})");

// What a server that works would answer, so that a second send would succeed.
std::string ProperAnswer(const SeenRequest& request) {
  if (request.method == "POST" && request.target == "/api/account_server/v2/clients") {
    return JsonResponse(201, R"({"client_id":"c1","client_secret":"s1",)"
                             R"("registration_access_token":"rat1"})");
  }
  if (request.method == "DELETE") return HttpResponse(204, "");
  if (request.target == "/idp/token") {
    return JsonResponse(200, R"({"access_token":"at","token_type":"Bearer","expires_in":60})");
  }
  return kTenantAnswer;
}

// The first connection answers the warm-up query, then reads the next request
// whole and closes without answering; later connections answer properly.
RawServer::Script DiesAfterTheWarmUp() {
  auto connections = std::make_shared<std::atomic<int>>(0);
  return [connections](Peer& peer) {
    const bool first = connections->fetch_add(1) == 0;
    SeenRequest request;
    while (peer.ReadRequest(request)) {
      if (first && request.method != "GET") return;
      if (!peer.Write(ProperAnswer(request))) return;
    }
  };
}

Outcome Register(const std::string& base) {
  const auto params = TestSupport::RegistrationBuilder(base)
                          .Client("c1")
                          .Tenant("t1")
                          .Authorization("Bearer reg-token")
                          .Build();
  AccountServer_AuthClientCredentials credentials;
  return Take(AccountServer_Client_RegisterAuthClient(&params, &credentials));
}

Outcome Unregister(const std::string& base) {
  AccountServer_UnregisterAuthClientParams params{base, "c1", "Bearer rat1"};
  return Take(AccountServer_Client_UnregisterAuthClient(&params));
}

Outcome Token(const std::string& base) {
  AccountServer_ClientTokenParams params;
  params.baseUrl = base;
  params.clientId = "c1";
  params.clientSecret = "s1";
  std::string token;
  return Take(AccountServer_Client_GetClientToken(&params, &token));  // retry.enabled is off
}

size_t Count(const RawServer& server, const std::string& method, const std::string& target) {
  size_t count = 0;
  for (const SeenRequest& request : server.Requests()) {
    count += request.method == method && request.target == target;
  }
  return count;
}

class SentOnceTest : public ClientTest {};

TEST_F(SentOnceTest, OperationsSentOnceReachTheServerOnceWhenTheConnectionDies) {
  struct Case {
    const char* name;
    std::function<Outcome(const std::string&)> call;
    std::string method;
    std::string target;
  } const cases[] = {
      {"registration", Register, "POST", "/api/account_server/v2/clients"},
      {"unregistration", Unregister, "DELETE", "/api/account_server/v2/clients/c1"},
      {"token request", Token, "POST", "/idp/token"},
  };
  StartClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(DiesAfterTheWarmUp());
    const std::string base = server.BaseUrl();
    AccountServer_InfoQuery query = InfoQuery(base, "t1");
    AccountServer_TenantInfo tenant;
    Outcome warmUp = Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
    ASSERT_FALSE(warmUp.failed) << warmUp.Text();

    Outcome outcome = c.call(base);
    EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kNotResent})) << outcome.Text();
    EXPECT_EQ(Count(server, c.method, c.target), 1u);
  }
}

}  // namespace
}  // namespace IntegrationTest
