// The token endpoint over HTTP: the client-credentials grant, its OAuth errors, form
// decoding, and issued tokens as bearer tokens.
#include <string>
#include <vector>

#include "server_fixture.h"

namespace LocalServerTest {
namespace {

using TokenEndpointTest = LocalServerTest;

// The tests post forms to /idp/token through PostToken, check the status and the OAuth error code,
// and try an issued token on a REST path. They register no clients and rely on those in the seed:
// agent-1, no-secret and one whose id and secret are full of characters that forms reserve. Forms
// are sent exactly as written, so each case decides its own encoding.
const char kForm[] = "application/x-www-form-urlencoded";

httplib::Result PostToken(httplib::Client& client, const std::string& form,
                          const char* content_type = kForm) {
  return client.Post("/idp/token", form, content_type);
}

TEST_F(TokenEndpointTest, IssuesABearerTokenThatOpensTheApi) {
  auto client = Client();
  const auto result = PostToken(
      client, "grant_type=client_credentials&client_id=agent-1&client_secret=agent-1-secret");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  const Json::Value answer = JsonOf(result->body);
  EXPECT_EQ(answer["token_type"].asString(), "Bearer");
  EXPECT_EQ(answer["expires_in"].asInt(), 3600);
  const std::string token = answer["access_token"].asString();
  ASSERT_FALSE(token.empty());

  const auto tenant = client.Get((std::string(kApi) + "/tenants/t1").c_str(), Bearer(token));
  ASSERT_TRUE(tenant);
  EXPECT_EQ(tenant->status, 200);
  // The same credentials again must give a different token, so a token is made for each request
  // and not kept per client.
  const auto second = PostToken(
      client, "grant_type=client_credentials&client_id=agent-1&client_secret=agent-1-secret");
  ASSERT_TRUE(second);
  EXPECT_NE(JsonOf(second->body)["access_token"].asString(), token);
}

TEST_F(TokenEndpointTest, AnswersOAuthErrors) {
  struct Case {
    const char* what;
    std::string form;
    const char* content_type;
    int status;
    const char* error;
  };
  // The leading '&' lets this follow the grant type directly; the "no grant" row cuts it off with
  // substr(1) so that the form does not begin with an empty field.
  const std::string agent = "&client_id=agent-1&client_secret=agent-1-secret";
  // Several rows fix the order of checks. A wrong secret together with an unknown scope gives 401,
  // so credentials come before the scope. "%zz" is appended to the secret yet gives 400, not 401,
  // so the form is decoded in full before any secret is compared. A repeated field is refused even
  // though both values are the same.
  const std::vector<Case> cases = {
      {"known scopes", "grant_type=client_credentials" + agent + "&scope=read+write", kForm, 200,
       ""},
      {"unknown scope", "grant_type=client_credentials" + agent + "&scope=admin", kForm, 400,
       "invalid_scope"},
      {"one unknown scope of two", "grant_type=client_credentials" + agent + "&scope=read%20admin",
       kForm, 400, "invalid_scope"},
      {"wrong secret", "grant_type=client_credentials&client_id=agent-1&client_secret=x", kForm,
       401, "invalid_client"},
      {"unknown client", "grant_type=client_credentials&client_id=nobody&client_secret=x", kForm,
       401, "invalid_client"},
      {"client without a secret", "grant_type=client_credentials&client_id=no-secret", kForm, 401,
       "invalid_client"},
      {"bad credentials before bad scope",
       "grant_type=client_credentials&client_id=agent-1&client_secret=x&scope=admin", kForm, 401,
       "invalid_client"},
      {"other grant", "grant_type=password" + agent, kForm, 400, "unsupported_grant_type"},
      {"no grant", agent.substr(1), kForm, 400, "invalid_request"},
      {"repeated field", "grant_type=client_credentials" + agent + "&client_id=agent-1", kForm, 400,
       "invalid_request"},
      {"broken escape", "grant_type=client_credentials" + agent + "%zz", kForm, 400,
       "invalid_request"},
      {"not a form", "grant_type=client_credentials" + agent, "application/json", 400,
       "invalid_request"},
  };
  auto client = Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = PostToken(client, c.form, c.content_type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
    // A successful answer has no "error" member, which reads as "" and so matches the empty string
    // of the 200 row.
    EXPECT_EQ(JsonOf(result->body)["error"].asString(), c.error);
  }
}

TEST_F(TokenEndpointTest, DecodesFormValues) {
  // The seed client "odd id&x=1" has the secret "s+e=c&r t%".
  struct Case {
    const char* form;
    int status;
  };
  // The first form's two literals join to end in "%25", so its secret "s%2Be%3Dc%26r%20t%25"
  // decodes to "s+e=c&r t%". In the last form the client id ends at "odd id", which is not the
  // seed client. That gives 401 and not 400, so the extra fields alone do not make a form invalid.
  const std::vector<Case> cases = {
      {"grant_type=client_credentials&client_id=odd%20id%26x%3D1&client_secret=s%2Be%3Dc%26r%20t%"
       "25",
       200},
      {"grant_type=client_credentials&client_id=odd+id%26x%3D1&client_secret=s%2Be%3Dc%26r+t%25",
       200},  // '+' is a space
      {"grant_type=client_credentials&client_id=odd+id%26x%3D1&client_secret=s+e%3Dc%26r+t%25",
       401},  // so an unencoded '+' in the secret is not a plus sign
      // unencoded, '&' splits the values into further fields
      {"grant_type=client_credentials&client_id=odd id&x=1&client_secret=s+e=c&r t", 401},
  };
  auto client = Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const auto result = PostToken(client, c.form);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
  }
}

}  // namespace
}  // namespace LocalServerTest
