// How secrets reach account-server-client: never on its command line; from standard
// input with "-".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the ways a secret may enter the program. Given as an option value it is refused with exit
// code 2 and not echoed; read from standard input it is used in place of the environment variable,
// and an empty input is an error. The server test starts the program directly to supply the input,
// so it calls ExpectNoSecrets itself.
TEST(CliUsage, SecretsAreRefusedOnTheCommandLineWithoutEchoingThem) {
  const std::string secret = "do-not-echo-me-8812";
  const std::vector<std::vector<std::string>> cases = {
      {"tenant", "--id", "t", "--access-token", secret},
      {"tenant", "--id", "t", "--access-token=" + secret},
      {"token", "--client-id", "c", "--client-secret", secret},
      {"unregister", "--client-id", "c", "--authorization=Bearer " + secret},
  };
  for (const auto& arguments : cases) {
    // The fourth word is the option under test, so each row needs at least four words.
    SCOPED_TRACE(arguments[3]);
    const RunResult result = RunCli(arguments, {{"ASC_BASE_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr("never taken from the command line"));
    EXPECT_THAT(result.err + result.out, Not(HasSubstr(secret)));
  }
}

TEST_F(CliAgainstServer, DashReadsTheSecretFromStandardInput) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::vector<std::string> allowed;
  };
  const std::vector<Case> cases = {
      {{"tenant", "--id", "t-acme", "--access-token-file", "-"},
       kBearer + "\n",
       "name: Acme Corp\nparent_id: t-root\n",
       {}},
      {{"client-secret", "--id", "agent-1", "--access-token-file", "-"},
       kBearer,
       kAgentSecret + "\n",
       {kAgentSecret}},
      {{"token", "--client-id", "agent-1", "--client-secret-file", "-", "--json"},
       kAgentSecret + "\r\n",
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // The variable holds a wrong token, so the reads succeed only if the one from standard input
    // wins.
    const Environment environment = {{"ASC_BASE_URL", url_}, {"ASC_ACCESS_TOKEN", "not-the-token"}};
    const RunResult result =
        TestSupport::Run(ASC_CLI_PATH, c.arguments, environment, {c.input, ""});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // An empty expectation means the output varies, as an issued token does, and is not compared.
    if (!c.out.empty()) {
      EXPECT_EQ(result.out, c.out);
    }
    ExpectNoSecrets(result, c.allowed);
  }
  // RunCli supplies no input, so the program reads end of file at once.
  const RunResult empty =
      RunCli({"tenant", "--id", "t-acme", "--access-token-file", "-"}, {{"ASC_BASE_URL", url_}});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_THAT(empty.err, HasSubstr("standard input is empty"));
}

}  // namespace
}  // namespace CliTest
