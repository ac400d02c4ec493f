// Tests of account-server-client as a user runs it: help, usage errors, every
// sub-command against the local account server, printed error chains, retries with
// scripted faults, and that no secret shows up where it was not asked for.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/child_process.h"

namespace {

using CliTest::RunResult;
using Environment = std::map<std::string, std::string>;

// Values of the seed file.
const std::string kBearer = "cli-seed-bearer-5Zq8w";
// The secret of agent-1. Only the client-secret reads may print it, and they say so through their
// allowed list.
const std::string kAgentSecret = "cli-seed-secret-Kx71p";
// No test puts this one on an allowed list, so Run reports it wherever it appears.
const std::string kServiceSecret = "cli-seed-secret-Q2m0z";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The name is appended directly, so TempDir has to end in a separator. The stream is a temporary
// that closes at the end of its statement, so the file is complete before the path is returned.
// Binary mode writes the content byte for byte, and a repeated name overwrites the earlier file.
std::string WriteTempFile(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "cli_test_" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// A parse error marks the test as failed but does not stop it; the caller still gets a value and
// goes on.
Json::Value ParseJson(const std::string& text) {
  Json::Value root;
  std::string errors;
  Json::CharReaderBuilder builder;
  // newCharReader hands over ownership, so the reader needs a holder that deletes it.
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
      << errors << " in: " << text;
  return root;
}

// Runs the program with no server at all.
RunResult RunCli(const std::vector<std::string>& arguments, const Environment& environment = {}) {
  return CliTest::Run(ASC_CLI_PATH, arguments, environment);
}

// One server process serves the whole suite, so its faults and request counts outlive a single
// test. SetUp clears the faults but not the counts, which is why tests compare counts before and
// after. Tests start the program through Run, which supplies the URL and token and searches the
// output for secrets. The test framework builds a new fixture object for each test, so
// extraSecrets_ starts empty every time, while server_ and url_ are static and stay.
class CliAgainstServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CliTest::BackgroundProcess>(
        ASC_SERVER_PATH,
        std::vector<std::string>{"--port", "0", "--seed", ASC_SEED_PATH, "--enable-faults"},
        testing::TempDir() + "cli_test_server.log");
    // Port 0 leaves the choice of port to the system, so the address has to come from the server's
    // first line of output.
    const std::string prefix = "listening on ";
    const std::string line = server_->FirstLine();
    // rfind with position 0 can match only at the start of the line. A failure returns from here
    // with url_ still empty, and SetUp then fails each test with a clear message.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << "server said: " << line;
    url_ = line.substr(prefix.size());
  }
  static void TearDownTestSuite() {
    if (server_) {
      // The server must end with exit code 0 when told to stop, so a crash on shutdown also fails
      // the suite.
      EXPECT_EQ(server_->Terminate(), 0);
    }
    // The pointer is static; without this the process object would live on until the program
    // exits.
    server_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(server_ && !url_.empty()) << "the local server did not start";
    // The result converts to true when any answer arrived, whatever its status.
    ASSERT_TRUE(Control().Delete("/_faults"));
  }

  static httplib::Client Control() { return httplib::Client(url_); }

  // The ASSERT macros need a function that returns void. When one fails it leaves only this
  // function, and the calling test goes on with a recorded failure.
  static void AddFault(const std::string& json) {
    auto reply = Control().Post("/_faults", json, "application/json");
    ASSERT_TRUE(reply) << "no answer to POST /_faults";
    ASSERT_LT(reply->status, 300) << reply->body;
  }

  // How often the server received path (from GET /_stats).
  static int RequestCount(const std::string& path) {
    auto reply = Control().Get("/_stats");
    if (!reply) return -1;
    // A path that was never requested has no entry; the lookup then yields a null value, which
    // asInt turns into 0.
    return ParseJson(reply->body)["paths"][path].asInt();
  }

  // Runs the program against the server with the seed's bearer token in the
  // environment, and checks that none of the secrets it knows leaked, except the
  // ones the command was asked to print.
  RunResult Run(const std::vector<std::string>& arguments, Environment environment = {},
                const std::vector<std::string>& allowedOnStdout = {}) {
    // emplace leaves an existing key alone, so a test that passes its own URL or token keeps it.
    // The two defaults only fill gaps.
    environment.emplace("ASC_BASE_URL", url_);
    environment.emplace("ASC_ACCESS_TOKEN", kBearer);
    RunResult result = CliTest::Run(ASC_CLI_PATH, arguments, environment);
    // Runs for every command started here, including those that are expected to fail.
    ExpectNoSecrets(result, allowedOnStdout);
    return result;
  }

  void ExpectNoSecrets(const RunResult& result, const std::vector<std::string>& allowed) {
    std::vector<std::string> secrets = {kBearer, kAgentSecret, kServiceSecret};
    secrets.insert(secrets.end(), extraSecrets_.begin(), extraSecrets_.end());
    for (const std::string& secret : secrets) {
      // The allowed list does not apply to stderr: a secret that a command may print must still
      // stay out of its messages and logs.
      EXPECT_FALSE(Contains(result.err, secret)) << "a secret on stderr:\n" << result.err;
      // The whole secret must equal an allowed entry, while the output is searched for it as a
      // substring.
      const bool mayPrint = std::find(allowed.begin(), allowed.end(), secret) != allowed.end();
      if (!mayPrint) {
        EXPECT_FALSE(Contains(result.out, secret)) << "on stdout:\n" << result.out;
      }
    }
  }

  std::vector<std::string> extraSecrets_;  // issued during a test
  static std::unique_ptr<CliTest::BackgroundProcess> server_;
  static std::string url_;
};

std::unique_ptr<CliTest::BackgroundProcess> CliAgainstServer::server_;
std::string CliAgainstServer::url_;

TEST(CliHelp, ProgramAndEverySubCommandHaveHelp) {
  const RunResult program = RunCli({"--help"});
  EXPECT_EQ(program.exitCode, 0);
  EXPECT_TRUE(program.err.empty()) << program.err;
  struct Case {
    const char* command;
    const char* option;  // one option its help must show
  };
  const std::vector<Case> cases = {
      {"tenant", "--access-token-file"}, {"agent", "--retry-all"},
      {"storage", "--retries"},          {"client-secret", "--id"},
      {"register", "--tenant-id"},       {"unregister", "--authorization-file"},
      {"token", "--client-secret-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The two leading spaces and the trailing one match a row of the command list. Without them
    // "token" would also be found inside an option such as --access-token-file.
    EXPECT_TRUE(Contains(program.out, std::string("  ") + c.command + " ")) << program.out;
    // Help must work with the option after the command and before it, and in its long and short
    // form.
    for (const auto& arguments : {std::vector<std::string>{c.command, "--help"},
                                  std::vector<std::string>{"-h", c.command}}) {
      const RunResult help = RunCli(arguments);
      EXPECT_EQ(help.exitCode, 0) << help.err;
      EXPECT_TRUE(Contains(help.out, std::string("Usage: account-server-client ") + c.command));
      EXPECT_TRUE(Contains(help.out, c.option)) << help.out;
      EXPECT_TRUE(Contains(help.out, "Exit codes:")) << help.out;
    }
  }
}

TEST(CliUsage, MistakesExitWithTwoAndSayWhy) {
  // This file is never written, so reading it fails; the next one exists but has no content, and
  // the two must give different messages.
  const std::string missing = testing::TempDir() + "cli_test_no_such_file";
  const std::string empty = WriteTempFile("empty_token", "");
  // A complete environment, so the mistake in the arguments is the only reason to fail. No server
  // is needed: a failed connection exits with 1 in the test of an unreachable server, so the 2
  // expected here shows that the program stopped at the usage error.
  const Environment withUrlAndToken = {{"ASC_BASE_URL", "http://127.0.0.1:9"},
                                       {"ASC_ACCESS_TOKEN", "t"}};
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    const char* says;
  };
  // Rows without withUrlAndToken leave out the very setting that the message must name. For
  // --retries, -1 has to be read as the option's value and not as another option, because the
  // complaint must be about its range, just as for 1000.
  const std::vector<Case> cases = {
      {{}, {}, "no sub-command"},
      {{"tenants"}, {}, "unknown sub-command 'tenants'"},
      {{"tenant", "--id", "t", "--colour"}, withUrlAndToken, "unknown option --colour"},
      {{"tenant", "--id"}, withUrlAndToken, "--id needs a value"},
      {{"tenant", "--id", "t", "extra"}, withUrlAndToken, "unexpected argument 'extra'"},
      {{"tenant", "--id", "t", "--scope", "s"}, withUrlAndToken, "does not apply to 'tenant'"},
      {{"tenant", "--id=t", "--json=yes"}, withUrlAndToken, "--json takes no value"},
      {{"tenant"}, withUrlAndToken, "needs --id"},
      {{"tenant", "--id", "t"}, {{"ASC_ACCESS_TOKEN", "t"}}, "no base URL"},
      {{"tenant", "--id", "t"}, {{"ASC_BASE_URL", "http://127.0.0.1:9"}}, "ASC_ACCESS_TOKEN"},
      {{"tenant", "--id", "t", "--access-token-file", missing}, withUrlAndToken, "cannot read"},
      {{"tenant", "--id", "t", "--access-token-file", empty}, withUrlAndToken, "is empty"},
      {{"tenant", "--id", "t", "--retries", "-1"}, withUrlAndToken, "--retries takes"},
      {{"tenant", "--id", "t", "--retries", "1000"}, withUrlAndToken, "--retries takes"},
      {{"agent", "--id", "a", "--timeout", "5s"}, withUrlAndToken, "--timeout takes"},
      {{"token"}, {{"ASC_BASE_URL", "http://127.0.0.1:9"}}, "--client-id"},
      {{"token", "--client-id", "c"},
       {{"ASC_BASE_URL", "http://127.0.0.1:9"}},
       "ASC_CLIENT_SECRET"},
      {{"register", "--client-id", "c"}, withUrlAndToken, "needs --tenant-id"},
      {{"unregister", "--client-id", "c"}, withUrlAndToken, "ASC_AUTHORIZATION"},
      {{"--json"}, {}, "needs a sub-command"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& word : c.arguments) joined += word + " ";
    // Names the failing row in the report; the first row has no arguments and so shows an empty
    // text.
    SCOPED_TRACE(joined);
    const RunResult result = RunCli(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
    // Usage messages belong on stderr, so a script that captures stdout gets nothing from a
    // mistyped command.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

TEST(CliUsage, SecretsAreRefusedOnTheCommandLineWithoutEchoingThem) {
  const std::string secret = "do-not-echo-me-8812";
  // Covers both spellings, the value as a separate word and the value after an equals sign, since
  // a parser handles them on different paths.
  const std::vector<std::vector<std::string>> cases = {
      {"tenant", "--id", "t", "--access-token", secret},
      {"tenant", "--id", "t", "--access-token=" + secret},
      {"token", "--client-id", "c", "--client-secret", secret},
      {"unregister", "--client-id", "c", "--authorization=Bearer " + secret},
  };
  for (const auto& arguments : cases) {
    // Index 3 is the secret option in each row, so a new row has to keep it in that place.
    SCOPED_TRACE(arguments[3]);
    // No token or client secret is set here, so the refusal must come before any complaint about a
    // missing one.
    const RunResult result = RunCli(arguments, {{"ASC_BASE_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, "never taken from the command line")) << result.err;
    // Both streams are joined, so one search covers the error message and the normal output.
    EXPECT_FALSE(Contains(result.err + result.out, secret));
  }
}

TEST_F(CliAgainstServer, ReadsEachObject) {
  // The file ends with a line break, as an editor would leave it. The read can succeed only if the
  // program strips it from the token.
  const std::string tokenFile = WriteTempFile("bearer", kBearer + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    // The exact stdout of the plain form, compared as a whole, so an extra or missing line fails.
    std::string human;
    std::vector<std::string> allowed;
  };
  // In the token file row the variable holds a wrong token, so success proves that the file was
  // used. Root has no parent, and its row expects the parent_id label with an empty value and not
  // a missing line.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult human = Run(c.arguments, c.environment, c.allowed);
    EXPECT_EQ(human.exitCode, 0) << human.err;
    EXPECT_EQ(human.out, c.human);

    // The same command runs again with --json, so both forms face the same leak check with the
    // same allowed list.
    std::vector<std::string> jsonArguments = c.arguments;
    jsonArguments.push_back("--json");
    const RunResult json = Run(jsonArguments, c.environment, c.allowed);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(ParseJson(json.out).isObject()) << json.out;
  }
  // The loop only asks that the JSON be an object; these two reads check that the fields carry the
  // right values.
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
  // The name itself contains a line break, which must be written as an escape. Exactly one real
  // newline is left, the one that ends the output.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  const Json::Value tenant = ParseJson(result.out);
  // The space after \x01 belongs to the name and also ends the escape: c, a and f are hex digits
  // and would otherwise be read into it. C3 A9 is a two-byte character and E2 82 AC a three-byte
  // one.
  EXPECT_EQ(tenant["name"].asString(),
            "say \"hi\" \\ tab\there\nnext \x01 caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(tenant["parent_id"].asString(), "t-acme");
}

// register, token for the new client, a read with that token, unregister, and the
// token request failing afterwards.
TEST_F(CliAgainstServer, RegisterTokenUnregisterRoundTrip) {
  // Register and unregister read this variable; Run still adds ASC_ACCESS_TOKEN beside it.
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
  // From here on Run searches for the issued values too. They could not be on the list earlier,
  // because they are known only from the output of the register command, which is meant to print
  // them.
  extraSecrets_ = {clientSecret, registrationToken};

  // Only the client id has to match for the conflict; the agent type and hostname are left out
  // this time.
  const RunResult again =
      Run({"register", "--client-id", "cli-new-client", "--tenant-id", "t-acme"}, authorization);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(Contains(again.err, "error 0x0295002D")) << again.err;

  const std::string secretFile = WriteTempFile("client_secret", clientSecret);
  const RunResult token = Run({"token", "--client-id", "cli-new-client", "--client-secret-file",
                               secretFile, "--scope", "accounts.read"});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  ASSERT_EQ(token.out.back(), '\n');
  // The plain output is the token and one newline; cutting the last character leaves the bare
  // value.
  const std::string accessToken = token.out.substr(0, token.out.size() - 1);
  ASSERT_FALSE(accessToken.empty());
  // Appended, not assigned, so the client secret and the registration token stay under watch as
  // well.
  extraSecrets_.push_back(accessToken);

  // This token takes the place of the seed's bearer, because Run does not overwrite a variable
  // that is already set. The read therefore works only if the issued token does.
  const RunResult tenant =
      Run({"tenant", "--id", "t-acme"}, {{"ASC_ACCESS_TOKEN", accessToken}}, {});
  EXPECT_EQ(tenant.exitCode, 0) << tenant.err;
  EXPECT_EQ(tenant.out, "name: Acme Corp\nparent_id: t-root\n");

  const RunResult unregistered =
      Run({"unregister", "--client-id", "cli-new-client"}, authorization);
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.err;
  EXPECT_EQ(unregistered.out, "unregistered client cli-new-client\n");

  // The same secret got a token before the client was unregistered, so the failure is due to the
  // missing client and not to a wrong secret.
  const RunResult gone = Run({"token", "--client-id", "cli-new-client", "--json"},
                             {{"ASC_CLIENT_SECRET", clientSecret}});
  EXPECT_EQ(gone.exitCode, 1);
  // With --json a failure still leaves stdout empty and goes to stderr, so a reader of the JSON
  // never gets half an answer.
  EXPECT_TRUE(gone.out.empty()) << gone.out;
  EXPECT_TRUE(Contains(gone.err, "token failed")) << gone.err;
  EXPECT_TRUE(Contains(gone.err, "error 0x02950015")) << gone.err;
}

TEST_F(CliAgainstServer, PrintsTheSeedClientsToken) {
  // The allowed list is empty, so the secret that authenticates this request must not come back in
  // the output.
  const RunResult token =
      Run({"token", "--client-id", "agent-1", "--json", "--user-agent", "cli/1"},
          {{"ASC_CLIENT_SECRET", kAgentSecret}}, {});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  const std::string accessToken = ParseJson(token.out)["access_token"].asString();
  EXPECT_FALSE(accessToken.empty()) << token.out;
}

TEST_F(CliAgainstServer, FailuresPrintTheDecodedChain) {
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    // Every part must occur somewhere in stderr; their order is not checked.
    std::vector<std::string> says;
  };
  // The first three rows share the head code 0x00040011, so the function names tell them apart:
  // GetInfoJson, GetAgentInfo and CheckStorageCapabilities. The first row also asks for the
  // request path and the HTTP status, which come from further down the chain.
  const std::vector<Case> cases = {
      {{"tenant", "--id", "t-missing"},
       {},
       {"tenant failed", "error 0x00040011", "in GetInfoJson", "caused by 0x0295002E",
        "HttpStatus = 404", "/api/account_server/v2/tenants/t-missing"}},
      {{"agent", "--id", "service-1"}, {}, {"agent failed", "error 0x00040011", "GetAgentInfo"}},
      {{"storage", "--id", "s-old"}, {}, {"error 0x00040011", "CheckStorageCapabilities"}},
      {{"tenant", "--id", "t-acme"},
       {{"ASC_ACCESS_TOKEN", "wrong-token-3141"}},
       {"error 0x02950015", "caused by 0x00040014", "HttpStatus = 401"}},
      {{"token", "--client-id", "agent-1", "--scope", "bogus.scope"},
       {{"ASC_CLIENT_SECRET", kAgentSecret}},
       {"error 0x0295002C: Invalid scope: bogus.scope", "caused by 0x02950002"}},
  };
  for (const Case& c : cases) {
    // Uses the first and third word, so a row needs at least three arguments.
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
    const RunResult result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    for (const std::string& part : c.says) EXPECT_TRUE(Contains(result.err, part)) << result.err;
    // Run does not know this made-up token, so its own check cannot catch it.
    EXPECT_FALSE(Contains(result.err, "wrong-token-3141")) << result.err;
    EXPECT_FALSE(Contains(result.err, "could not be read")) << result.err;
  }
}

TEST(CliFailure, UnreachableServerIsAnOperationFailure) {
  // Port 9 (discard) has no listener on the loopback interface of a test machine.
  const RunResult result = RunCli(
      {"tenant", "--id", "t", "--connect-timeout", "5"},
      {{"ASC_BASE_URL", "http://127.0.0.1:9"}, {"ASC_ACCESS_TOKEN", "unreachable-token-2718"}});
  // The command line is valid, so the code is 1 for a failed operation and not 2 for a usage
  // error.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.err, "error 0x02950004")) << result.err;
  // RunCli has no leak check of its own, so the token is searched for here.
  EXPECT_FALSE(Contains(result.err, "unreachable-token-2718")) << result.err;
}

TEST_F(CliAgainstServer, RetriesByThePolicyAndLogsEachStep) {
  // Serves both as the path_prefix of the fault and as the key in the server's statistics, so both
  // must refer to the same request.
  const std::string path = "/api/account_server/v2/tenants/t-acme";
  struct Case {
    const char* name;
    int status;
    std::vector<std::string> retryOptions;
    int exitCode;
    // Counts the first attempt too, so 2 means one retry.
    int requests;
  };
  const std::vector<Case> cases = {
      {"no retries", 502, {}, 1, 1},
      {"502 is retried by the built-in rule", 502, {"--retries", "2"}, 0, 2},
      {"503 is not retried by the built-in rule", 503, {"--retries", "2"}, 1, 1},
      {"503 with --retry-all", 503, {"--retries", "2", "--retry-all"}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp clears the faults once for the whole test, so the loop does it again to keep a rule
    // from one row out of the next.
    ASSERT_TRUE(Control().Delete("/_faults"));
    // The fixture never resets the statistics, and other tests read the same tenant. If the count
    // stands at 5, a row with one retry must bring it to 7.
    const int before = RequestCount(path);
    // The raw string pieces join into one JSON object with the status as a number and the path in
    // quotes. A count of 1 spoils only the first request, so a row that allows two retries
    // succeeds on its second request and never sends a third.
    AddFault(R"({"action": "status", "method": "GET", "count": 1, "status": )" +
             std::to_string(c.status) + R"(, "path_prefix": ")" + path + R"("})");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme"};
    arguments.insert(arguments.end(), c.retryOptions.begin(), c.retryOptions.end());
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(RequestCount(path) - before, c.requests);
    if (c.requests > 1) {
      // The library's log line of the retry, through liblogging to stderr.
      EXPECT_TRUE(Contains(result.err, "account_server_client")) << result.err;
      // After a retry stdout holds only the usual answer; the log lines stay on stderr and do not
      // mix with it.
      EXPECT_EQ(result.out, "name: Acme Corp\nparent_id: t-root\n");
    }
  }
}

}  // namespace
