// What a caller's values can and cannot do to a request: header values cannot add
// header lines, ids stay one path segment, form values stay one field; secrets stay
// out of logs, error bytes and the command-line host's output; oversized answers
// cannot make memory grow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "support/log_capture.h"
#include "support/raw_server.h"
#include "support/registration_builder.h"

namespace IntegrationTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::CloseAfterRequest;
using TestSupport::EndlessChunks;
using TestSupport::JsonResponse;
using TestSupport::LogCapture;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using Codes = std::vector<uint32_t>;

// A complete answer for the tests that look at the request. It parses as a tenant; what the other
// operations make of it does not matter to them.
const std::string kTenantAnswer = JsonResponse(200, R"({"name":"n","parent_id":"p"})");

// The parsed tenant is dropped, since the tests here judge the outcome and what the server saw.
// The id goes into the path and the token into a header.
Outcome Tenant(const std::string& base, const std::string& id, const std::string& token) {
  const AccountServer_InfoQuery query = InfoQuery(base, id, token);
  AccountServer_TenantInfo info;
  return Take(AccountServer_Client_GetTenantInfo(&query, &info));
}

// The id, secret and scope travel as form fields and the user agent as a header, so this one
// helper serves both the header and the form tests.
Outcome Token(const std::string& base, const std::string& clientId, const std::string& secret,
              const std::string& scope = "", const std::string& userAgent = "",
              const Common::Retry& retry = {}) {
  AccountServer_ClientTokenParams params;
  params.baseUrl = base;
  params.clientId = clientId;
  params.clientSecret = secret;
  params.scope = scope;
  params.userAgent = userAgent;
  params.retry = retry;
  std::string token;
  return Take(AccountServer_Client_GetClientToken(&params, &token));
}

// The tenant id is sent as a header value here, unlike in Tenant, where it is a path segment. That
// is why the line-break cases include it.
Outcome Register(const std::string& base, const std::string& tenantId,
                 const std::string& authorization) {
  const auto params = TestSupport::RegistrationBuilder(base)
                          .Client("c1")
                          .Tenant(tenantId)
                          .Authorization(authorization)
                          .Build();
  AccountServer_AuthClientCredentials credentials;
  return Take(AccountServer_Client_RegisterAuthClient(&params, &credentials));
}

// The client id becomes a path segment and the authorization a header value, so this call is used
// by both the header and the path tests.
Outcome Unregister(const std::string& base, const std::string& clientId,
                   const std::string& authorization) {
  AccountServer_UnregisterAuthClientParams params{base, clientId, authorization};
  return Take(AccountServer_Client_UnregisterAuthClient(&params));
}

// Returns 0 to 15 for a hex digit of either case and -1 for other characters, which lets the
// decoder recognise a percent sign that starts no escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// application/x-www-form-urlencoded decoding, as a server does it; the fields in order.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
  // Makes a single pass and never looks at its own output again, so "%252B" decodes to "%2B" and
  // not to a plus sign. A percent sign without two hex digits after it is kept as it stands.
  auto decode = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                 HexValue(text[i + 2]) >= 0) {
        // For "%2B" this is 2 * 16 + 11 = 43, the plus sign. The index then moves over both
        // digits, and the loop's own step moves past the percent sign.
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  size_t at = 0;
  // The comparison includes the end of the body so that an empty last field is counted: "a=1&"
  // gives two fields, and an empty body gives one with an empty name. A stray separator therefore
  // shows up in the comparison with the expected fields.
  while (at <= body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(at, end - at);
    // Splitting comes before decoding, so an encoded separator stays inside its value. Just the
    // first equals sign divides the field: "scope=a=b" gives the value "a=b", and a field without
    // one becomes a name with an empty value.
    const size_t equals = field.find('=');
    fields.emplace_back(decode(field.substr(0, equals)),
                        equals == std::string::npos ? "" : decode(field.substr(equals + 1)));
    at = end + 1;
  }
  return fields;
}

class SecurityTest : public ClientTest {
 protected:
  // Starts the client with the fixture's default settings. The body limit test calls StartClient
  // again with settings of its own.
  void SetUp() override { StartClient(); }
};

TEST_F(SecurityTest, LineBreaksAndNulsInHeaderValuesAreRefusedBeforeAnythingIsSent) {
  RawServer server(Answer(kTenantAnswer));
  const std::string base = server.BaseUrl();
  // The explicit length keeps the NUL and the text behind it: 3 + 1 + 13 = 17 characters. Built
  // from the literal alone, the string would end after "tok".
  const std::string nul("tok\0X-Injected: 1", 17);
  struct Case {
    const char* name;
    std::function<Outcome()> call;
  } const cases[] = {
      {"CR LF in the access token", [&] { return Tenant(base, "t1", "tok\r\nX-Injected: 1"); }},
      {"LF in the access token", [&] { return Tenant(base, "t1", "Bearer tok\nX-Injected: 1"); }},
      {"CR in the access token", [&] { return Tenant(base, "t1", "tok\r"); }},
      {"NUL in the access token", [&] { return Tenant(base, "t1", nul); }},
      {"CR LF in the user agent", [&] { return Token(base, "c", "s", "", "ua\r\nX-Injected: 1"); }},
      {"NUL in the user agent", [&] { return Token(base, "c", "s", "", nul); }},
      {"CR LF in the authorization", [&] { return Register(base, "t1", "Bearer x\r\nX-I: 1"); }},
      {"LF in the tenant id header", [&] { return Register(base, "t1\nX-I: 1", "Bearer x"); }},
      {"NUL in the authorization", [&] { return Unregister(base, "c1", nul); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = c.call();
    // The second code ties the refusal to the header value, so a call that failed for another
    // reason, such as a lost connection, does not pass.
    EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kInvalidHeader}))
        << outcome.Text();
  }
  // The same server stands behind all the cases, so one check after the loop covers them together.
  EXPECT_EQ(server.BytesReceived(), 0u) << "not one byte reached the server";
}

TEST_F(SecurityTest, IdsReachExactlyOnePercentEncodedPathSegment) {
  RawServer server(Answer(kTenantAnswer));
  const std::string base = server.BaseUrl();
  // Each raw id is paired with the segment expected on the wire. An id made of dots alone has its
  // dots encoded, while "../../admin" keeps them, because its encoded slashes already make it one
  // ordinary segment. "%2F" becomes "%252F", so text that looks encoded is still taken literally.
  struct Id {
    std::string id;
    std::string segment;
  } const ids[] = {
      {"a/b", "a%2Fb"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"../../admin", "..%2F..%2Fadmin"},
      {"?x=1", "%3Fx%3D1"},
      {"#frag", "%23frag"},
      {"%2F", "%252F"},
      {"a b+c&d", "a%20b%2Bc%26d"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
      {"\r\nX: 1", "%0D%0AX%3A%201"},
      {"A-z_0.9~", "A-z_0.9~"},
  };
  // The prefix holds the method and the path up to the id, ready to be compared with the request
  // line the server saw. Agent info and client secret share a prefix because both read the same
  // client resource.
  struct Operation {
    const char* prefix;
    std::function<Outcome(const std::string&)> call;
  } const operations[] = {
      {"GET /api/account_server/v2/tenants/",
       [&](const std::string& id) { return Tenant(base, id, "tok"); }},
      {"GET /api/account_server/v2/clients/",
       [&](const std::string& id) {
         const AccountServer_InfoQuery query = InfoQuery(base, id);
         AccountServer_AgentInfo info;
         return Take(AccountServer_Client_GetAgentInfo(&query, &info));
       }},
      {"GET /api/account_server/v2/infra/",
       [&](const std::string& id) {
         const AccountServer_InfoQuery query = InfoQuery(base, id);
         AccountServer_StorageInfo info;
         return Take(AccountServer_Client_GetStorageInfo(&query, &info));
       }},
      {"GET /api/account_server/v2/clients/",
       [&](const std::string& id) {
         const AccountServer_InfoQuery query = InfoQuery(base, id);
         std::string secret;
         return Take(AccountServer_Client_GetClientSecret(&query, &secret));
       }},
      {"DELETE /api/account_server/v2/clients/",
       [&](const std::string& id) { return Unregister(base, id, "Bearer x"); }},
  };
  size_t sent = 0;
  for (const Operation& operation : operations) {
    for (const Id& id : ids) {
      SCOPED_TRACE(operation.prefix + id.segment);
      operation.call(id.id);  // the answer does not matter here, only the request
      // Each call must send exactly one request, so the count rises in step: 5 operations with 12
      // ids end at 60. The assertion is fatal because back() below needs a request to exist, and a
      // stale one would be compared with the wrong id.
      ASSERT_EQ(server.Requests().size(), ++sent);
      const SeenRequest request = server.Requests().back();
      EXPECT_EQ(request.method + " " + request.target, operation.prefix + id.segment);
    }
  }
}

TEST_F(SecurityTest, FormValuesArriveIntactAndAddNoFields) {
  RawServer server(Answer(JsonResponse(200, R"({"access_token":"at"})")));
  struct Case {
    const char* name;
    std::string clientId, secret, scope;
  } const cases[] = {
      {"separators", "c&client_secret=forged", "s&scope=admin", "a=b"},
      {"plus, percent and spaces", "c+1", "s e+c%r%2Bt", "account_server storage"},
      {"non-ASCII and placeholders", "\xC3\xA9{1}", "{0}\xE2\x82\xAC", ""},
      {"empty secret and scope", "c", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Token(server.BaseUrl(), c.clientId, c.secret, c.scope);
    ASSERT_FALSE(outcome.failed) << outcome.Text();
    std::vector<std::pair<std::string, std::string>> expected = {
        {"grant_type", "client_credentials"},
        {"client_id", c.clientId},
        {"client_secret", c.secret}};
    if (!c.scope.empty()) expected.emplace_back("scope", c.scope);
    EXPECT_EQ(DecodeForm(server.Requests().back().body), expected) << server.Requests().back().body;
  }
}

// Runs a command line through the shell; its exit code and everything it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  // The redirection joins standard error to the pipe, so diagnostics are searched for secrets
  // along with the normal output.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
  // Reached after the output has been read to its end, so the command cannot be stuck on a full
  // pipe while pclose waits for it.
  const int status = pclose(pipe);
  // A command ended by a signal has no exit code and is reported as -1, like one that could not be
  // started.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Both values consist of letters, digits and hyphens, which percent encoding leaves unchanged. One
// substring search therefore finds a raw copy as well as a form-encoded one.
constexpr char kCanaryToken[] = "canary-token-5b1f9e";
constexpr char kCanarySecret[] = "canary-secret-77d2c4";

class SecretTest : public SecurityTest {
 protected:
  // Retries every failure, so that the loop writes its log lines.
  static Common::Retry RetryAll() {
    // The filter accepts every error, so the number of attempts is what ends the loop.
    Common::Retry retry;
    retry.enabled = true;
    retry.attempts = 2;
    retry.shouldRetry = [](const Common::Error&) { return true; };
    return retry;
  }

  void ExpectNoCanary(const Outcome& outcome, const LogCapture& log,
                      const std::vector<std::string>& canaries) {
    // The call has to fail, or there would be no error to search. This assertion leaves just the
    // helper; the calling test goes on with its next check.
    ASSERT_TRUE(outcome.failed);
    for (const std::string& canary : canaries) {
      EXPECT_THAT(outcome.bytes, Not(HasSubstr(canary))) << outcome.Text();
      EXPECT_THAT(log.All(), Not(HasSubstr(canary)));
    }
  }
};

TEST_F(SecretTest, CallersSecretsStayOutOfLogsAndErrors) {
  // The three answers lead through different failures: a refusal with a readable body, a gateway
  // error without one, and a connection closed with no answer. The empty string selects the last.
  struct Case {
    const char* name;
    std::string answer;
  } const cases[] = {
      {"rejected", JsonResponse(401, R"({"error":"invalid_client"})")},
      {"bad gateway", JsonResponse(502, "")},
      {"dropped", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.answer.empty() ? CloseAfterRequest() : Answer(c.answer));
    // Created before the calls and kept for the whole case, so the log lines of the four
    // operations are searched.
    LogCapture log;
    AccountServer_InfoQuery query = InfoQuery(server.BaseUrl(), "t1", kCanaryToken);
    query.retry = RetryAll();
    AccountServer_TenantInfo info;
    ExpectNoCanary(Take(AccountServer_Client_GetTenantInfo(&query, &info)), log, {kCanaryToken});
    ExpectNoCanary(Token(server.BaseUrl(), "c1", kCanarySecret, "", "", RetryAll()), log,
                   {kCanarySecret});
    ExpectNoCanary(Register(server.BaseUrl(), "t1", std::string("Bearer ") + kCanaryToken), log,
                   {kCanaryToken});
    ExpectNoCanary(Unregister(server.BaseUrl(), "c1", std::string("Bearer ") + kCanaryToken), log,
                   {kCanaryToken});
    // An empty log would satisfy the searches above without proving anything. Just the tenant and
    // token calls are given the retry policy that writes these lines.
    EXPECT_FALSE(log.All().empty()) << "the retry loop should have logged";
  }
}

TEST_F(SecretTest, IssuedSecretsInAnUnreadableAnswerStayOutOfTheError) {
  // Unlike the canaries, this secret comes from the server's answer, so it can reach an error
  // through the text of a body that failed to parse.
  const std::string issued = "issued-secret-0c4e1a";
  auto secretQuery = [](const std::string& base) {
    const AccountServer_InfoQuery query = InfoQuery(base, "c1");
    std::string secret;
    return Take(AccountServer_Client_GetClientSecret(&query, &secret));
  };
  auto registration = [](const std::string& base) { return Register(base, "t1", "Bearer x"); };
  auto token = [](const std::string& base) { return Token(base, "c1", "s"); };
  // Each answer has a success status and contains the secret before the point where reading fails.
  // The first is valid JSON with a number where a token belongs; the others stop after a comma or
  // inside the string.
  struct Case {
    const char* name;
    std::string answer;
    std::function<Outcome(const std::string&)> call;
  } const cases[] = {
      {"registration member of the wrong type",
       JsonResponse(201, R"({"client_id":"c1","client_secret":")" + issued +
                             R"(","registration_access_token":7})"),
       registration},
      {"registration answer cut off",
       JsonResponse(201, R"({"client_id":"c1","client_secret":")" + issued + R"(",)"),
       registration},
      {"token answer cut off", JsonResponse(200, R"({"access_token":")" + issued + R"(",)"), token},
      {"client secret answer cut off", JsonResponse(200, R"({"client_secret":")" + issued),
       secretQuery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(Answer(c.answer));
    LogCapture log;
    ExpectNoCanary(c.call(server.BaseUrl()), log, {issued});
  }
}

TEST_F(SecretTest, TheCommandLineHostPrintsNoSecretOfItsCaller) {
#ifndef CLI_PROGRAM
  // CLI_PROGRAM is defined at build time, so without it the test compiles to this skip and is
  // reported as skipped, not as passed.
  GTEST_SKIP() << "account-server-client is not built";
#else
  RawServer server(Answer(JsonResponse(401, R"({"error":"invalid_token"})")));
  // --verbose: the chain and the wire trace are printed too, and hold no canary either.
  const std::string common = std::string(" ASC_LOG_LEVEL=0 ") + CLI_PROGRAM + " --verbose";
  // Shared by the tenant and token commands. Unregister is given the address alone, without the
  // retry options.
  const std::string base = " --base-url " + server.BaseUrl() + " --retries 1 --retry-all";
  // The secrets are handed over in environment variables. "Bearer-" has a hyphen because the
  // command is unquoted shell text, where a space would end the assignment and make the token the
  // name of the program to run.
  struct Case {
    const char* name;
    std::string command;
    const char* canary;
  } const cases[] = {
      {"tenant",
       std::string("env ASC_ACCESS_TOKEN=") + kCanaryToken + common + " tenant --id t1" + base,
       kCanaryToken},
      {"token",
       std::string("env ASC_CLIENT_SECRET=") + kCanarySecret + common + " token --client-id c1" +
           base,
       kCanarySecret},
      {"unregister",
       std::string("env ASC_AUTHORIZATION=Bearer-") + kCanaryToken + common +
           " unregister --client-id c1 --base-url " + server.BaseUrl(),
       kCanaryToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [code, output] = RunCommand(c.command);
    EXPECT_EQ(code, 3) << output;  // refused credentials have their own exit code
    // Proves that the error chain was really printed, so the search for the canary below does not
    // succeed on empty output.
    EXPECT_THAT(output, HasSubstr("0x02950015")) << "the chain is printed: " << output;
    EXPECT_THAT(output, Not(HasSubstr(c.canary)));
  }
  // Tenant and token each send a first request and one retry, and unregister sends one: 2 + 2 + 1
  // = 5. Fewer would mean that a command never reached the server.
  EXPECT_GE(server.Requests().size(), 5u);
#endif
}

// Peak resident memory of this process, in KiB (VmHWM of /proc/self/status).
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "VmHWM:"; stol then passes over the blanks and stops before the
    // unit. When no such line exists the function returns -1, which the caller's check for a
    // positive value catches.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(SecurityTest, AnswersOverTheBodyLimitAreRefusedWithoutMemoryGrowth) {
  Http::Client::Settings settings = QuickSettings();
  settings.maxResponseBodyMiB = 1;
  // Replaces the client started in SetUp with one that accepts at most 1 MiB of body, which the
  // offered 64 MiB far exceeds.
  StartClient(settings);
  const size_t offered = 64u << 20;  // per call, without a length, so only the limit stops it
  RawServer server(EndlessChunks(offered));
  auto refused = [&] {
    Outcome outcome = Tenant(server.BaseUrl(), "t1", "tok");
    // The second code shows that the size limit ended the call, not a timeout or a broken
    // connection.
    EXPECT_EQ(outcome.Codes(), (Codes{Code::kUnavailable, HttpCode::kResponseTooLarge}))
        << outcome.Text();
  };
  refused();  // warms up the pool and the allocator
  const long before = PeakResidentKiB();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 5; ++i) refused();
  const long growth = PeakResidentKiB() - before;
  // The bound is 32 * 1024 = 32768 KiB. Memory kept after each refusal adds up over the five
  // calls, so holding on to 7 MiB each time, 35 MiB in all, would already exceed it.
  EXPECT_LT(growth, 32L << 10) << "peak memory grew by " << growth << " KiB over five answers of "
                               << (offered >> 20) << " MiB each";
}

}  // namespace
}  // namespace IntegrationTest
