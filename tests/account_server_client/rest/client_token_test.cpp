// The client token request: the form and headers as sent, single exchange or retry
// loop, the invalid-scope error, and the access token taken from the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "error_bytes.h"
#include "rest_fixture.h"

namespace RestTest {
namespace {

using FakeHttp::Reply;
using ::testing::HasSubstr;
using Form = std::vector<std::pair<std::string, std::string>>;

// Accepts upper-case digits only, which pins the case the encoder writes. Another character
// records a failure and yields 0, so decoding continues and the test still reports the rest.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  ADD_FAILURE() << "not upper-case hex: " << c;
  return 0;
}

// Reverses form encoding: + becomes a space and %2B becomes 2 * 16 + 11 = 43, the plus sign. A %
// without two characters after it is kept literally, which avoids reading past the end.
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Skips the two digits; the loop's own increment skips the percent sign.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of a form body as a server decodes them.
Form DecodeForm(const std::string& body) {
  Form form;
  size_t start = 0;
  // The comparison includes body.size() so that a trailing & yields one more, empty field instead
  // of vanishing: "a=1&" gives two fields, and an empty body gives one.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(start, end - start);
    // Splitting happens before decoding, so an encoded %26 or %3D stays inside its value. Only the
    // first = separates; without one, the whole field is the name and the value is empty.
    const size_t equals = field.find('=');
    form.emplace_back(FormDecode(field.substr(0, equals)),
                      equals == std::string::npos ? "" : FormDecode(field.substr(equals + 1)));
    start = end + 1;
  }
  return form;
}

// Fixture for the token call. Token returns the decoded chain, empty on success, and leaves the
// token string with the caller so that tests can check that a failure did not touch it.
class ClientTokenTest : public RestFixture {
 protected:
  // Scope, user agent and retry settings keep their defaults; tests set them where they matter.
  static AccountServer_ClientTokenParams Params() {
    AccountServer_ClientTokenParams params;
    params.baseUrl = kBase;
    params.clientId = "cid";
    params.clientSecret = "sec";
    return params;
  }

  static std::vector<DecodedRecord> Token(const AccountServer_ClientTokenParams& params,
                                          std::string& token) {
    return TakeChain(AccountServer_Client_GetClientToken(&params, &token));
  }
};

// An empty scope or user agent is left out altogether, not sent as an empty field or header.
TEST_F(ClientTokenTest, SendsTheClientCredentialsForm) {
  const struct {
    std::string scope;
    std::string userAgent;
    std::string body;
    Headers headers;
  } cases[] = {
      {"",
       "",
       "grant_type=client_credentials&client_id=cid&client_secret=sec",
       {{"Content-Type", "application/x-www-form-urlencoded"},
        {"X-Requested-With", "XMLHttpRequest"}}},
      {"backup.read",
       "agent/1.0",
       "grant_type=client_credentials&client_id=cid&client_secret=sec&scope=backup.read",
       {{"Content-Type", "application/x-www-form-urlencoded"},
        {"User-Agent", "agent/1.0"},
        {"X-Requested-With", "XMLHttpRequest"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    FakeHttp::Reset();
    AccountServer_ClientTokenParams params = Params();
    params.scope = c.scope;
    params.userAgent = c.userAgent;
    std::string token;
    Token(params, token);
    const FakeHttp::SentRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, Http::Method::Post);
    EXPECT_EQ(sent.version, Http::Version::Http11);
    EXPECT_EQ(sent.url, "http://as.test/idp/token");
    EXPECT_EQ(HeadersOf(sent), c.headers);
    EXPECT_EQ(sent.body, c.body);
  }
}

// The values contain the form's own separators. Decoding must give back exactly four fields in
// order, so a second client_id or grant_type smuggled in through a value would fail the
// comparison.
TEST_F(ClientTokenTest, FormValuesArriveIntactAndCannotAddFields) {
  AccountServer_ClientTokenParams params = Params();
  params.clientId = "{1}&client_id=evil";
  params.clientSecret = "p&ss=w+rd %25\xC3\xA9";
  params.scope = "a b&grant_type=password";
  std::string token;
  Token(params, token);
  const FakeHttp::SentRequest sent = OnlyRequest();
  EXPECT_THAT(sent.body, HasSubstr("client_id=%7B1%7D%26client_id%3Devil&"));
  EXPECT_EQ(DecodeForm(sent.body), (Form{{"grant_type", "client_credentials"},
                                         {"client_id", params.clientId},
                                         {"client_secret", params.clientSecret},
                                         {"scope", params.scope}}));
}

TEST_F(ClientTokenTest, WithoutRetriesSendsExactlyOnce) {
  AccountServer_ClientTokenParams params = Params();
  // The attempt count has no effect while retry.enabled is not set: one request goes out and
  // nothing is logged.
  params.retry.attempts = 5;
  FakeHttp::PushReply(Unreachable());
  std::string token = "old";
  const std::vector<DecodedRecord> chain = Token(params, token);
  ASSERT_EQ(Codes(chain), (std::vector<uint32_t>{0x02950004, 0x7E570001}));
  ExpectRestRecord(chain[0], 0x02950004, 328, "GetClientToken");
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(token, "old");
}

TEST_F(ClientTokenTest, WithRetriesUsesTheLoop) {
  AccountServer_ClientTokenParams params = Params();
  params.retry.enabled = true;
  params.retry.attempts = 3;
  FakeHttp::PushReply(Unreachable());
  FakeHttp::PushReply(Reply::Response(502, ""));
  FakeHttp::PushReply(Unreachable());
  std::string token;
  const std::vector<DecodedRecord> chain = Token(params, token);
  ASSERT_FALSE(chain.empty());
  // The recorded line tells the two paths apart: 330 for the retry loop, 328 for the single
  // exchange.
  ExpectRestRecord(chain[0], 0x02950004, 330, "GetClientToken");
  EXPECT_EQ(Requests().size(), 3u);
  // Three failed attempts log five lines, while the single exchange logs none.
  EXPECT_EQ(Lines().size(), 5u);

  FakeHttp::Reset();
  // The second of three allowed attempts succeeds, so the earlier failure leaves no trace in the
  // result.
  FakeHttp::PushReply(Unreachable());
  FakeHttp::PushReply(Reply::Response(200, R"({"access_token":"at"})"));
  EXPECT_TRUE(Token(params, token).empty());
  EXPECT_EQ(token, "at");
}

// The scope error is put on top of the ordinary status error for 400, 401 and 403 only; 404 and
// 500 keep their own codes. The reason may stand under "error" or "reason", must match in case,
// and is not recognized in a body that is not JSON.
TEST_F(ClientTokenTest, InvalidScopeNamesTheScope) {
  const std::string invalid = R"({"error":"invalid_scope"})";
  const struct {
    uint16_t status;
    std::string body;
    bool retries;
    std::vector<uint32_t> codes;
  } cases[] = {
      {400, invalid, false, {0x0295002C, 0x02950002}},
      {400, R"({"reason":"invalid_scope"})", false, {0x0295002C, 0x02950002}},
      {401, invalid, false, {0x0295002C, 0x02950015, 0x00040014}},
      {403, invalid, true, {0x0295002C, 0x02950015, 0x00040014}},
      {400, invalid, true, {0x0295002C, 0x02950002}},
      {400, R"({"error":"invalid_client"})", false, {0x02950002}},
      {400, R"({"error":"Invalid_Scope"})", false, {0x02950002}},
      {400, "invalid_scope", false, {0x02950002}},
      {500, invalid, false, {0x02950001}},
      {404, invalid, false, {0x0295002E}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    SCOPED_TRACE(c.body);
    FakeHttp::PushReply(Reply::Response(c.status, c.body));
    AccountServer_ClientTokenParams params = Params();
    params.scope = "backup.r\xC3\xA9";
    params.retry.enabled = c.retries;
    std::string token = "old";
    const std::vector<DecodedRecord> chain = Token(params, token);
    ASSERT_EQ(Codes(chain), c.codes);
    EXPECT_EQ(token, "old");
    // The remaining checks concern the added scope record, which these rows do not have.
    if (c.codes[0] != 0x0295002C) continue;
    ExpectRestRecord(chain[0], 0x0295002C, 339, "GetClientToken");
    EXPECT_EQ(chain[0].message, "Invalid scope: backup.r\xC3\xA9");
    EXPECT_EQ(chain[1].Line(), c.retries ? 330u : 328u);
  }
}

TEST_F(ClientTokenTest, TakesTheAccessTokenFromTheAnswer) {
  const struct {
    std::string body;
    std::string token;  // empty: a failure
    uint32_t code;
    uint32_t line;
  } cases[] = {
      {R"({"access_token":"at","token_type":"bearer","expires_in":3600})", "at", 0, 0},
      {R"({"access_token":"ab\u0000cd"})", "ab", 0, 0},
      {R"({"token_type":"bearer"})", "", 0x00040011, 347},
      {R"({"access_token":null})", "", 0x00040011, 347},
      {R"({"access_token":12})", "", 0x00040011, 347},
      {R"({"access_token":false})", "", 0x00040011, 347},
      {R"(["at"])", "", 0x00040011, 347},
      {"at", "", 0x02900001, 427},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeHttp::PushReply(Reply::Response(200, c.body));
    std::string token = "old";
    const std::vector<DecodedRecord> chain = Token(Params(), token);
    // Failing rows also check that the caller's previous token is still in place.
    if (c.token.empty()) {
      ASSERT_EQ(chain.size(), 1u);
      EXPECT_EQ(chain[0].code, c.code);
      EXPECT_EQ(chain[0].Line(), c.line);
      EXPECT_EQ(token, "old");
    } else {
      EXPECT_TRUE(chain.empty());
      EXPECT_EQ(token, c.token);
    }
  }
}

}  // namespace
}  // namespace RestTest
