// What account-server-client prints for the objects it reads and the clients it
// registers, as text and as JSON, and a result that cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/raw_server.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;

// Checks what the program writes to standard output for successful commands, and that it fails
// when the output cannot be written. The server tests send the arguments through the fixture's
// Run, which also looks for leaked secrets, and compare the text exactly or parse the JSON. The
// round trip builds up state on the shared server: it registers a client, uses the secret and
// token it received, and unregisters the client at the end. Secrets issued on the way are added to
// extraSecrets_, so that later runs are checked for them too.
TEST(CliOutput, AFailedWriteToStandardOutputFails) {
  for (const auto& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
        std::vector<std::string>{"tenant", "--help"}}) {
    SCOPED_TRACE(arguments[0]);
    // /dev/full can be opened, but each write to it fails with "no space left". The last argument
    // holds the standard input and the file that receives standard output.
    const RunResult result = TestSupport::Run(ASC_CLI_PATH, arguments, {}, {"", "/dev/full"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("cannot write to standard output"));
  }
}

// A server's logs tell the program from other clients: by default its requests name it
// and its version, the token request too; --user-agent replaces that.
TEST(CliRequests, TheUserAgentNamesTheProgramAndItsVersion) {
  TestSupport::RawServer server(TestSupport::Respond([](const TestSupport::SeenRequest& request) {
    return TestSupport::JsonResponse(200, request.target == "/idp/token"
                                              ? R"({"access_token":"at"})"
                                              : R"({"name":"n","parent_id":"p"})");
  }));
  const Environment environment = {
      {"ASC_BASE_URL", server.BaseUrl()}, {"ASC_ACCESS_TOKEN", "t"}, {"ASC_CLIENT_SECRET", "s"}};
  const std::string program = std::string("account-server-client/") + ASC_PROJECT_VERSION;
  struct Case {
    std::vector<std::string> arguments;
    std::string userAgent;
  } const cases[] = {
      {{"tenant", "--id", "t1"}, program},
      {{"token", "--client-id", "c1"}, program},
      {{"tenant", "--id", "t1", "--user-agent", "backup-agent/7"}, "backup-agent/7"},
      {{"token", "--client-id", "c1", "--user-agent", "backup-agent/7"}, "backup-agent/7"},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.userAgent);
    const RunResult result = RunCli(c.arguments, environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<TestSupport::SeenRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), ++sent);
    EXPECT_EQ(requests.back().Header("User-Agent"), c.userAgent);
  }
}

TEST_F(CliAgainstServer, ReadsEachObject) {
  // The file ends with a line feed that is not part of the token; the read succeeds only if the
  // program removes it.
  const std::string tokenFile = WriteTempFile("bearer", kBearer + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    std::string human;
    std::vector<std::string> allowed;
  };
  const std::vector<Case> cases = {
      {"tenant", {"tenant", "--id", "t-acme"}, {}, "name: Acme Corp\nparent_id: t-root\n", {}},
      {"the token file beats the variable",
       {"tenant", "--id", "t-root", "--access-token-file", tokenFile},
       {{"ASC_ACCESS_TOKEN", "not-the-token"}},
       "name: Root\nparent_id: \n",
       {}},
      {"a base URL with a trailing slash",
       {"tenant", "--id", "t-root"},
       {{"ASC_BASE_URL", url_ + "/"}},
       "name: Root\nparent_id: \n",
       {}},
      {"agent",
       {"agent", "--id", "agent-1"},
       {},
       "tenant_id: t-acme\nagent_type: backup\nhostname: host1.example\n",
       {}},
      {"storage",
       {"storage", "--id", "s-main"},
       {},
       "name: Main\nurl: https://storage.example/s-main\n",
       {}},
      {"client-secret",
       {"client-secret", "--id", "agent-1"},
       {},
       kAgentSecret + "\n",
       {kAgentSecret}},
      {"client-secret by --client-id",
       {"client-secret", "--client-id", "agent-1"},
       {},
       kAgentSecret + "\n",
       {kAgentSecret}},
      {"client-secret by ASC_CLIENT_ID",
       {"client-secret"},
       {{"ASC_CLIENT_ID", "agent-1"}},
       kAgentSecret + "\n",
       {kAgentSecret}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs twice, as text and with --json. The allowed list matters for client-secret,
    // whose purpose is to print a secret that Run would otherwise report.
    const RunResult human = Run(c.arguments, c.environment, c.allowed);
    EXPECT_EQ(human.exitCode, 0) << human.err;
    EXPECT_EQ(human.out, c.human);

    std::vector<std::string> jsonArguments = c.arguments;
    jsonArguments.push_back("--json");
    const RunResult json = Run(jsonArguments, c.environment, c.allowed);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(ParseJson(json.out).isObject()) << json.out;
  }
  const Json::Value agent = ParseJson(Run({"agent", "--id", "agent-1", "--json"}).out);
  EXPECT_EQ(agent["hostname"].asString(), "host1.example");
  const Json::Value secret =
      ParseJson(Run({"client-secret", "--id", "agent-1", "--json"}, {}, {kAgentSecret}).out);
  EXPECT_EQ(secret["client_secret"].asString(), kAgentSecret);
}

// Quotes, backslashes, control characters and UTF-8 survive the JSON output.
TEST_F(CliAgainstServer, JsonOutputKeepsOddTextIntact) {
  const RunResult result = Run({"tenant", "--id", "t-odd", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The tenant's name holds a line feed, so a single raw one in the output shows that the inner
  // one was escaped and only the document's end is a real line break.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  const Json::Value tenant = ParseJson(result.out);
  EXPECT_EQ(tenant["name"].asString(),
            "say \"hi\" \\ tab\there\nnext \x01 caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(tenant["parent_id"].asString(), "t-acme");
}

// register, token for the new client, a read with that token, unregister, and the
// token request failing afterwards.
TEST_F(CliAgainstServer, RegisterTokenUnregisterRoundTrip) {
  // This variable holds the whole header value, scheme included, while ASC_ACCESS_TOKEN holds the
  // bare token.
  const Environment authorization = {{"ASC_AUTHORIZATION", "Bearer " + kBearer}};
  const RunResult registered =
      Run({"register", "--client-id", "cli-new-client", "--tenant-id", "t-acme", "--agent-type",
           "backup", "--hostname", "h2.example", "--json"},
          authorization);
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  const Json::Value credentials = ParseJson(registered.out);
  const std::string clientSecret = credentials["client_secret"].asString();
  const std::string registrationToken = credentials["registration_access_token"].asString();
  EXPECT_EQ(credentials["client_id"].asString(), "cli-new-client");
  ASSERT_FALSE(clientSecret.empty());
  ASSERT_FALSE(registrationToken.empty());
  // Set after the register run, which had to print both values. The runs that follow may not show
  // them.
  extraSecrets_ = {clientSecret, registrationToken};

  // This must come before unregister: the conflict arises only while the client exists.
  const RunResult again =
      Run({"register", "--client-id", "cli-new-client", "--tenant-id", "t-acme"}, authorization);
  EXPECT_EQ(again.exitCode, 5);
  EXPECT_EQ(again.err,
            "account-server-client: client cli-new-client is already registered (HTTP 409)\n");

  // Written without a line feed, so the file form with no line ending is covered as well.
  const std::string secretFile = WriteTempFile("client_secret", clientSecret);
  const RunResult token = Run({"token", "--client-id", "cli-new-client", "--client-secret-file",
                               secretFile, "--scope", "accounts.read"});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  ASSERT_EQ(token.out.back(), '\n');
  // Drops the line feed that ends the output; left in, it would become part of the token passed on
  // below.
  const std::string accessToken = token.out.substr(0, token.out.size() - 1);
  ASSERT_FALSE(accessToken.empty());
  extraSecrets_.push_back(accessToken);

  const RunResult tenant =
      Run({"tenant", "--id", "t-acme"}, {{"ASC_ACCESS_TOKEN", accessToken}}, {});
  EXPECT_EQ(tenant.exitCode, 0) << tenant.err;
  EXPECT_EQ(tenant.out, "name: Acme Corp\nparent_id: t-root\n");

  const RunResult unregistered =
      Run({"unregister", "--client-id", "cli-new-client"}, authorization);
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.err;
  EXPECT_EQ(unregistered.out, "unregistered client cli-new-client\n");

  // The same client and secret obtained a token above, so the refusal here comes from the
  // unregistration.
  const RunResult gone = Run({"token", "--client-id", "cli-new-client", "--json"},
                             {{"ASC_CLIENT_SECRET", clientSecret}});
  EXPECT_EQ(gone.exitCode, 3);
  EXPECT_TRUE(gone.out.empty()) << gone.out;
  // --json: the failure is a JSON document too.
  const Json::Value goneError = ParseJson(gone.err)["error"];
  EXPECT_EQ(goneError["message"].asString(),
            "client cli-new-client: the credentials were refused (HTTP 401)")
      << gone.err;
  EXPECT_EQ(goneError["code"].asString(), "0x02950015") << gone.err;
}

TEST_F(CliAgainstServer, PrintsTheSeedClientsToken) {
  const RunResult token =
      Run({"token", "--client-id", "agent-1", "--json", "--user-agent", "cli/1"},
          {{"ASC_CLIENT_SECRET", kAgentSecret}}, {});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  const std::string accessToken = ParseJson(token.out)["access_token"].asString();
  EXPECT_FALSE(accessToken.empty()) << token.out;
}

// Server values with control characters cannot forge lines or move the cursor.
TEST_F(CliAgainstServer, TextOutputEscapesControlCharacters) {
  const RunResult result = Run({"tenant", "--id", "t-odd"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The tab becomes \x09, the line feed \x0A and the byte 1 becomes \x01, each as visible text.
  // The quotes, the backslash and the UTF-8 bytes of the accented letter and the euro sign are
  // printed as they are.
  EXPECT_EQ(result.out,
            "name: say \"hi\" \\ tab\\x09here\\x0Anext \\x01 caf\xC3\xA9 \xE2\x82\xAC\n"
            "parent_id: t-acme\n");
}

// The answer of a request that succeeded is lost on a full disk: that is a failure.
TEST_F(CliAgainstServer, AResultThatCannotBeWrittenFails) {
  // Started directly, because the fixture's Run cannot redirect standard output; the URL and token
  // must therefore be given here.
  const RunResult result =
      TestSupport::Run(ASC_CLI_PATH, {"tenant", "--id", "t-acme"},
                       {{"ASC_BASE_URL", url_}, {"ASC_ACCESS_TOKEN", kBearer}}, {"", "/dev/full"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, HasSubstr("cannot write to standard output: No space left on device"));
}

}  // namespace
}  // namespace CliTest
