// Servers that answer with what the library must not repeat: the request echoed
// back, the caller's secret in it, padded to 15 MiB. The rendered error chain and
// every log line of the call stay within a few KiB and hold no secret.
#include <gmock/gmock.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/log_capture.h"
#include "support/raw_server.h"

namespace IntegrationTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::JsonResponse;
using TestSupport::LogCapture;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

constexpr size_t kPadding = 15 * 1024 * 1024;
// Far more than a bounded quote, far less than the padding.
constexpr size_t kTextBound = 16 * 1024;

constexpr char kToken[] = "canary-token-3e9a51c7";
constexpr char kSecret[] = "canary+secret&=4d2b";
constexpr char kSecretForm[] = "canary%2Bsecret%26%3D4d2b";
constexpr char kRat[] = "canary-rat-8f07c2d6";
constexpr char kIssued[] = "issued-secret-a17c3e";

// What the server read, with the body also as the reason, then the padding.
std::string Echo(const SeenRequest& request) {
  Json::Value echo(Json::objectValue);
  echo["error"] = request.body;
  echo["line"] = request.RequestLine();
  for (const auto& header : request.headers) echo["headers"][header.first] = header.second;
  echo["client_secret"] = kIssued;
  echo["padding"] = std::string(kPadding, 'p');
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, echo);
}

Common::Retry RetryOnce() {
  Common::Retry retry;
  retry.enabled = true;
  retry.attempts = 2;
  retry.shouldRetry = [](const Common::Error&) { return true; };
  return retry;
}

class HostileAnswerTest : public ClientTest {
 protected:
  void SetUp() override { StartClient(); }
};

TEST_F(HostileAnswerTest, EchoedSecretsAndHugeAnswersStayOutOfErrorsAndLogs) {
  using Call = std::function<Outcome(const std::string& base)>;
  const struct {
    const char* name;
    int status;
    Call call;
    bool quoted;  // the answer is quoted, not withheld
  } cases[] = {
      {"tenant query, bearer token in the echoed headers", 502,
       [](const std::string& base) {
         AccountServer_InfoQuery query = InfoQuery(base, "t1", kToken);
         query.retry = RetryOnce();
         AccountServer_TenantInfo tenant;
         return Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
       },
       true},
      {"unregistration, registration access token in the echoed headers", 409,
       [](const std::string& base) {
         AccountServer_UnregisterAuthClientParams params{base, "c1", std::string("Bearer ") + kRat};
         return Take(AccountServer_Client_UnregisterAuthClient(&params));
       },
       true},
      {"token request, client secret form-encoded in the echoed form", 400,
       [](const std::string& base) {
         AccountServer_ClientTokenParams params;
         params.baseUrl = base;
         params.clientId = "c1";
         params.clientSecret = kSecret;
         params.retry = RetryOnce();
         std::string token;
         return Take(AccountServer_Client_GetClientToken(&params, &token));
       },
       false},
      {"client secret read, issued secret in the answer", 500,
       [](const std::string& base) {
         AccountServer_InfoQuery query = InfoQuery(base, "c1", kToken);
         query.retry = RetryOnce();
         std::string secret;
         return Take(AccountServer_Client_GetClientSecret(&query, &secret));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = c.status;
    RawServer server(TestSupport::Respond(
        [status](const SeenRequest& request) { return JsonResponse(status, Echo(request)); }));
    LogCapture log;
    const Outcome outcome = c.call(server.BaseUrl());
    ASSERT_TRUE(outcome.failed);
    const std::string chain = outcome.Text();
    std::vector<std::string> texts{chain, outcome.bytes};
    for (const TestSupport::CapturedLine& line : log.Lines()) texts.push_back(line.text);
    for (const std::string& text : texts) {
      EXPECT_LT(text.size(), kTextBound) << text.substr(0, kTextBound);
      for (const char* secret : {kToken, kSecret, kSecretForm, kRat}) {
        EXPECT_THAT(text, Not(HasSubstr(secret))) << secret << " in " << text;
      }
      if (!c.quoted) {
        EXPECT_THAT(text, Not(HasSubstr(kIssued)));
      }
    }
    if (c.quoted) {
      // A server's own values are no secret of the call: a quoted answer shows them.
      EXPECT_THAT(chain, HasSubstr(kIssued));
      EXPECT_THAT(chain, HasSubstr("Bearer [secret]"));
      EXPECT_THAT(chain, HasSubstr("more bytes not shown)"));
    } else {
      EXPECT_THAT(chain, HasSubstr("bytes withheld: the answer may hold credentials)"));
    }
  }
}

// The token endpoint's reason is kept, with the echoed secret as the mark.
TEST_F(HostileAnswerTest, AWithheldAnswerKeepsItsRedactedReason) {
  RawServer server(TestSupport::Respond(
      [](const SeenRequest& request) { return JsonResponse(400, Echo(request)); }));
  AccountServer_ClientTokenParams params;
  params.baseUrl = server.BaseUrl();
  params.clientId = "c1";
  params.clientSecret = kSecret;
  std::string token;
  const Outcome outcome = Take(AccountServer_Client_GetClientToken(&params, &token));
  ASSERT_FALSE(outcome.error.records.empty());
  EXPECT_EQ(outcome.error.records[0].code, 0x02950002u);  // status 400
  const std::string& message = outcome.error.records[0].message;
  EXPECT_THAT(message,
              HasSubstr(" bytes withheld: the answer may hold credentials) reason: "
                        "grant_type=client_credentials&client_id=c1&client_secret=[secret]"));
}

}  // namespace
}  // namespace IntegrationTest
