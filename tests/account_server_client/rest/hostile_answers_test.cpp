// What the texts of a call (its error messages, its log lines, the status error a
// filter receives) may show of an answer: a few KiB of it at most, with the count of
// bytes left out; never the call's own secrets; and of the answers that carry
// credentials nothing but the reason the library reads from them.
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

constexpr char kMark[] = "[secret]";
constexpr size_t kQuoteBound = 4096;
constexpr char kTenantLine[] = "GET http://as.test/api/account_server/v2/tenants/t1 HTTP/1.1";
constexpr char kDeleteLine[] = "DELETE http://as.test/api/account_server/v2/clients/c HTTP/1.1";

std::string NotShown(size_t count) {
  return " ... (" + std::to_string(count) + " more bytes not shown)";
}

std::string Withheld(size_t count) {
  return "(" + std::to_string(count) + " bytes withheld: the answer may hold credentials)";
}

std::string Failed(const std::string& requestLine, const std::string& response) {
  return "The account server HTTP request failed. Request: " + requestLine +
         ", response: " + response;
}

// Every text one call made, its chain decoded.
struct CallTexts {
  std::vector<DecodedRecord> chain;
  std::vector<std::string> texts;  // serialized error, log lines, status errors filtered

  void ExpectNone(const std::string& secret) const {
    for (const std::string& text : texts) {
      EXPECT_THAT(text, Not(HasSubstr(secret))) << text.substr(0, 2 * kQuoteBound);
    }
  }
};

using Call = std::function<AccountServer_Error*(const Common::Retry&)>;

Call Tenant(const std::string& token) {
  return [token](const Common::Retry& retry) {
    AccountServer_InfoQuery query{kBase, "t1", token, retry};
    AccountServer_TenantInfo tenant;
    return AccountServer_Client_GetTenantInfo(&query, &tenant);
  };
}

Call ClientSecret(const std::string& token) {
  return [token](const Common::Retry& retry) {
    AccountServer_InfoQuery query{kBase, "c", token, retry};
    std::string secret;
    return AccountServer_Client_GetClientSecret(&query, &secret);
  };
}

Call Token(const std::string& clientSecret) {
  return [clientSecret](const Common::Retry& retry) {
    AccountServer_ClientTokenParams params;
    params.baseUrl = kBase;
    params.clientId = "c";
    params.clientSecret = clientSecret;
    params.retry = retry;
    std::string token;
    return AccountServer_Client_GetClientToken(&params, &token);
  };
}

Call Register(const std::string& authorization) {
  return [authorization](const Common::Retry&) {
    const auto params = TestSupport::RegistrationBuilder(kBase)
                            .Client("c")
                            .Tenant("t")
                            .Authorization(authorization)
                            .Build();
    AccountServer_AuthClientCredentials credentials;
    return AccountServer_Client_RegisterAuthClient(&params, &credentials);
  };
}

Call Unregister(const std::string& authorization) {
  return [authorization](const Common::Retry&) {
    AccountServer_UnregisterAuthClientParams params{kBase, "c", authorization};
    return AccountServer_Client_UnregisterAuthClient(&params);
  };
}

class HostileAnswersTest : public RestFixture {
 protected:
  // Runs call with two attempts, each answered by reply, and a filter that retries
  // every failure, so that the retrying operations log and filter too.
  CallTexts Run(const Call& call, const Reply& reply) {
    FakeHttp::Reset();
    FakeHttp::PushReply(reply);
    FakeHttp::PushReply(reply);
    const size_t earlierLines = Lines().size();
    CallTexts result;
    Common::Retry retry;
    retry.enabled = true;
    retry.attempts = 2;
    retry.shouldRetry = [&result](const Common::Error& error) {
      result.texts.push_back(Common::Utf16ToUtf8(Common::RenderErrorChain(error)));
      return true;
    };
    AccountServer_Error* handle = call(retry);
    result.texts.push_back(HandleBytes(handle));
    result.chain = TakeChain(handle);
    const std::vector<CapturedLine> lines = Lines();
    for (size_t i = earlierLines; i < lines.size(); ++i) result.texts.push_back(lines[i].text);
    return result;
  }
};

// The server echoes what it received; the call's own secret comes back as the mark
// in every text, in each form a server may echo it in.
TEST_F(HostileAnswersTest, CallersSecretsEchoedByTheServerBecomeTheMark) {
  const std::string token = "tok-5b1f9e2a";
  const std::string odd = "s3cr3t+&=v\"al\\ue";
  const std::string oddForm = "s3cr3t%2B%26%3Dv%22al%5Cue";
  const std::string oddJson = R"(s3cr3t+&=v\"al\\ue)";
  const std::string rat = "rat-0c4e1a77d2";
  const std::string rawReason = R"({"error":"client_secret )" + oddJson + R"( is wrong"})";
  const std::string formReason =
      R"({"error":"grant_type=client_credentials&client_id=c&client_secret=)" + oddForm + R"("})";
  const std::string tokenLine = "POST http://as.test/idp/token HTTP/1.1";
  const struct {
    const char* name;
    Call call;
    uint16_t status;
    std::string body;
    uint32_t code;
    std::string message;
  } cases[] = {
      {"bearer token echoed in a 401 body", Tenant(token), 401,
       R"({"error":"invalid_token","echo":"Authorization: Bearer )" + token + R"("})", 0x02950015,
       Failed(kTenantLine, R"(401
{"error":"invalid_token","echo":"Authorization: Bearer [secret]"})")},
      {"bearer token given with its prefix, echoed twice", Tenant("Bearer " + token), 502,
       token + "/" + token, 0x02950004, Failed(kTenantLine, "502\n[secret]/[secret]")},
      {"bearer token echoed JSON-escaped", Tenant(odd), 400, R"({"token":")" + oddJson + R"("})",
       0x02950002, Failed(kTenantLine, R"(400
{"token":"[secret]"})")},
      {"registration access token in a 409 body", Unregister("Bearer " + rat), 409,
       R"({"error":"Conflict","registration_access_token":")" + rat + R"("})", 0x02950001,
       Failed(kDeleteLine, R"(409
{"error":"Conflict","registration_access_token":"[secret]"})")},
      {"authorization value echoed form-encoded", Unregister("Basic " + odd), 500,
       "authorization=Basic+" + oddForm, 0x02950001,
       Failed(kDeleteLine, "500\nauthorization=Basic+[secret]")},
      {"client secret echoed raw in the reason", Token(odd), 401, rawReason, 0x02950015,
       Failed(tokenLine,
              "401\n" + Withheld(rawReason.size()) + " reason: client_secret [secret] is wrong")},
      {"client secret echoed form-encoded in the reason", Token(odd), 400, formReason, 0x02950002,
       Failed(tokenLine, "400\n" + Withheld(formReason.size()) +
                             " reason: grant_type=client_credentials&client_id=c&client_secret="
                             "[secret]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CallTexts call = Run(c.call, Reply::Response(c.status, c.body));
    ASSERT_FALSE(call.chain.empty());
    EXPECT_EQ(call.chain[0].code, c.code) << std::hex << call.chain[0].code;
    EXPECT_EQ(call.chain[0].message, c.message);
    for (const std::string& secret : {token, odd, oddForm, oddJson, rat}) call.ExpectNone(secret);
  }
}

// Values of a few bytes are not taken for secrets: texts with them stay readable.
TEST_F(HostileAnswersTest, AValueTooShortToBeASecretStays) {
  const CallTexts call = Run(Tenant("tok1234"), Reply::Response(404, "no tok1234 here"));
  ASSERT_EQ(Codes(call.chain), (std::vector<uint32_t>{0x00040011, 0x0295002E}));
  EXPECT_EQ(call.chain[1].message, Failed(kTenantLine, "404\nno tok1234 here"));
}

// Answers to the requests whose answers carry credentials (the "/clients/" reads,
// registration, the token) are withheld from every text but for their reason.
TEST_F(HostileAnswersTest, ErrorAnswersThatMayCarryCredentialsKeepOnlyTheirReason) {
  const std::string issued = "issued-secret-9d2f01";
  const std::string secretAnswer = R"({"client_secret":")" + issued + R"("})";
  const std::string conflict = R"({"error":"ReasonClientAlreadyRegistered","client_secret":")" +
                               issued + R"(","registration_access_token":"rat-77"})";
  const std::string tokenAnswer = R"({"error":"server_error","access_token":")" + issued + R"("})";
  const struct {
    const char* name;
    Call call;
    uint16_t status;
    std::string body;
    uint32_t code;
    std::string response;
  } cases[] = {
      {"issued secret in a 500 of a client secret read", ClientSecret("tok"), 500, secretAnswer,
       0x02950001, "500\n" + Withheld(secretAnswer.size())},
      {"an empty error body has nothing to withhold", ClientSecret("tok"), 503, "", 0x02950001,
       "503"},
      {"issued credentials in a 409 of a registration", Register("Bearer x"), 409, conflict,
       0x0295002D, "409\n" + Withheld(conflict.size()) + " reason: ReasonClientAlreadyRegistered"},
      {"access token in a 500 of the token endpoint", Token("s"), 500, tokenAnswer, 0x02950001,
       "500\n" + Withheld(tokenAnswer.size()) + " reason: server_error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CallTexts call = Run(c.call, Reply::Response(c.status, c.body));
    ASSERT_FALSE(call.chain.empty());
    EXPECT_EQ(call.chain[0].code, c.code) << std::hex << call.chain[0].code;
    const std::string& message = call.chain[0].message;
    const size_t response = message.find(", response: ");
    ASSERT_NE(response, std::string::npos) << message;
    EXPECT_EQ(message.substr(response + 12), c.response);
    call.ExpectNone(issued);
  }
}

// A 15 MiB error body: the message, the final log line, the status error a filter
// sees and so the whole error handle stay within a few KiB and say what was left out.
TEST_F(HostileAnswersTest, AHugeErrorBodyIsQuotedWithinTheBound) {
  const std::string body = "<html>" + std::string(15 * 1024 * 1024 - 6, 'x');
  const std::string quoted = "502\n" + body.substr(0, kQuoteBound) + NotShown(body.size() - 4096);

  FakeHttp::PushReply(Reply::Response(502, body));
  FakeHttp::PushReply(Reply::Response(502, body));
  AccountServer_InfoQuery query = Query();
  query.retry.attempts = 2;  // the built-in rule retries a 502
  AccountServer_TenantInfo tenant;
  AccountServer_Error* handle = AccountServer_Client_GetTenantInfo(&query, &tenant);
  EXPECT_LT(HandleBytes(handle).size(), 4 * kQuoteBound);
  const std::vector<DecodedRecord> chain = TakeChain(handle);
  ASSERT_EQ(Codes(chain), std::vector<uint32_t>{0x02950004});
  EXPECT_EQ(chain[0].message, Failed(kTenantLine, quoted));
  const std::vector<CapturedLine> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].level, 4);
  EXPECT_LT(lines[2].text.size(), 4 * kQuoteBound);
  EXPECT_THAT(lines[2].text, HasSubstr(NotShown(body.size() - 4096)));

  const CallTexts filtered = Run(Tenant("tok"), Reply::Response(503, body));
  ASSERT_EQ(filtered.texts.size(), 6u);  // two status errors, the handle, three log lines
  for (const std::string& text : filtered.texts) EXPECT_LT(text.size(), 4 * kQuoteBound);
  EXPECT_THAT(filtered.texts[0], HasSubstr("Server response message: 503\n| <html>xxx"));
  EXPECT_THAT(filtered.texts[0], HasSubstr(NotShown(body.size() - 4096)));

  const CallTexts notJson = Run(Tenant("tok"), Reply::Response(200, body));
  ASSERT_EQ(Codes(notJson.chain), std::vector<uint32_t>{0x02900001});
  EXPECT_EQ(notJson.chain[0].message,
            "Failed to parse response json: " + body.substr(0, kQuoteBound) +
                NotShown(body.size() - 4096));
}

// Where the quote ends: never inside a UTF-8 character or a secret, never past a NUL.
TEST_F(HostileAnswersTest, TheQuoteEndsOnACharacterAndOutsideASecret) {
  const std::string secret = "rat-4c1d9e0b7a";
  const std::string a(kQuoteBound, 'a');
  const struct {
    const char* name;
    std::string body;
    std::string response;
  } cases[] = {
      {"exactly the bound", a, "404\n" + a},
      {"one byte over", a + "b", "404\n" + a + NotShown(1)},
      {"a two-byte character across the bound", a.substr(1) + "\xC3\xA9",
       "404\n" + a.substr(1) + NotShown(2)},
      {"a three-byte character across the bound", a.substr(2) + "\xE2\x82\xAC",
       "404\n" + a.substr(2) + NotShown(3)},
      {"a secret across the bound", a.substr(6) + secret + "tail",
       "404\n" + a.substr(6) + NotShown(secret.size() + 4)},
      {"a secret just inside the bound", a.substr(secret.size()) + secret + "tail",
       "404\n" + a.substr(secret.size()) + kMark + NotShown(4)},
      {"a NUL byte", std::string("abc\0def", 7), "404\nabc" + NotShown(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CallTexts call = Run(Unregister("Bearer " + secret), Reply::Response(404, c.body));
    ASSERT_EQ(Codes(call.chain), std::vector<uint32_t>{0x0295002E});
    EXPECT_EQ(call.chain[0].message, Failed(kDeleteLine, c.response));
  }
}

// A filter that runs another call on the same thread: each call's texts hide its own
// secret, before and after the nested call.
TEST_F(HostileAnswersTest, ANestedCallInAFilterKeepsEachCallsOwnSecret) {
  const std::string outer = "outer-token-61a2";
  const std::string inner = "inner-token-93b4";
  FakeHttp::PushReply(Reply::Response(500, outer + inner));  // outer, first attempt
  FakeHttp::PushReply(Reply::Response(500, outer + inner));  // inner
  FakeHttp::PushReply(Reply::Response(500, outer + inner));  // outer, second attempt
  std::vector<DecodedRecord> innerChain;
  AccountServer_InfoQuery query = Query();
  query.accessToken = outer;
  query.retry.attempts = 2;
  query.retry.shouldRetry = [&](const Common::Error&) {
    if (innerChain.empty()) {
      AccountServer_InfoQuery nested = Query();
      nested.accessToken = inner;
      AccountServer_TenantInfo tenant;
      innerChain = TakeChain(AccountServer_Client_GetTenantInfo(&nested, &tenant));
    }
    return true;
  };
  AccountServer_TenantInfo tenant;
  const std::vector<DecodedRecord> outerChain =
      TakeChain(AccountServer_Client_GetTenantInfo(&query, &tenant));
  ASSERT_FALSE(innerChain.empty());
  ASSERT_FALSE(outerChain.empty());
  EXPECT_EQ(innerChain[0].message, Failed(kTenantLine, "500\n" + outer + kMark));
  EXPECT_EQ(outerChain[0].message, Failed(kTenantLine, "500\n" + std::string(kMark) + inner));
}

// A 407 comes from a proxy: its message names the proxy, its codes stay.
TEST_F(HostileAnswersTest, AProxyAuthenticationAnswerNamesTheProxy) {
  const CallTexts call = Run(Tenant("tok"), Reply::Response(407, "auth"));
  ASSERT_EQ(Codes(call.chain), std::vector<uint32_t>{0x02950001});
  EXPECT_EQ(call.chain[0].message,
            std::string("Proxy authentication required: the proxy refused the request. ") +
                "Request: " + kTenantLine + ", response: 407\nauth");
  ASSERT_EQ(call.texts.size(), 6u);
  EXPECT_THAT(call.texts[0], HasSubstr("Error 0x2470013: HTTP request failure for URL"));
  EXPECT_THAT(call.texts[0],
              HasSubstr("Server response code: \"407 - Proxy Authentication Required: "));
}

}  // namespace
}  // namespace RestTest
