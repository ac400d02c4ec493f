// Tests of account-server-client as a user runs it: help, usage errors, every
// sub-command against the local account server, each failure's line, hint, chain
// and JSON document, the wire trace of --verbose, retries with scripted faults, and
// that no secret shows up where it was not asked for.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/raw_server.h"

namespace {

using TestSupport::RunResult;
using Environment = std::map<std::string, std::string>;

// Values of the seed file.
const std::string kBearer = "cli-seed-bearer-5Zq8w";
// The secret of the seed client agent-1. Tests use it both to request a token and as the expected
// output of client-secret, where it must be listed as allowed.
const std::string kAgentSecret = "cli-seed-secret-Kx71p";
// No test here lists this one as allowed, so its appearance in a checked result is a failure.
const std::string kServiceSecret = "cli-seed-secret-Q2m0z";

// A plain substring search. An empty part is found in any text, so an expectation must not be
// empty if it is to prove something.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The name alone decides the path, so a second call with the same name replaces the earlier
// content. Tests that need two files at once must use different names.
std::string WriteTempFile(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "cli_test_" + name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a child process opens it. Binary mode matters for content such as a NUL or a line
  // break under test.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// A parse error is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller goes on with whatever was parsed, so one bad document may cause several
// reported failures.
Json::Value ParseJson(const std::string& text) {
  Json::Value root;
  std::string errors;
  Json::CharReaderBuilder builder;
  // newCharReader returns an object that the caller owns; the unique_ptr deletes it.
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
      << errors << " in: " << text;
  return root;
}

// Runs the program with no server at all.
RunResult RunCli(const std::vector<std::string>& arguments, const Environment& environment = {}) {
  // Unlike the fixture's Run, this adds no URL and no token and does not look for secrets. A test
  // that passes a secret here has to check the output itself.
  return TestSupport::Run(ASC_CLI_PATH, arguments, environment);
}

// The server and its URL are static and live for the whole suite, while extraSecrets_ belongs to
// the object that the test framework creates anew for each test. Clients registered on the server
// therefore outlast a test unless it unregisters them, but the list of issued secrets starts empty
// each time.
class CliAgainstServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the real port is
    // known only from the line the server prints. The /_faults rules the tests install go with
    // --enable-faults.
    server_ = std::make_unique<TestSupport::ChildProcess>(
        ASC_SERVER_PATH,
        std::vector<std::string>{"--port", "0", "--seed", ASC_SEED_PATH, "--enable-faults"},
        testing::TempDir() + "cli_test_server.log");
    const std::string prefix = "listening on ";
    const std::string line = server_->FirstLine();
    // A fatal failure leaves this function before url_ is set. SetUp tests for that, so the tests
    // stop with a clear message and do not run against an empty address.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << "server said: " << line;
    url_ = line.substr(prefix.size());
  }
  static void TearDownTestSuite() {
    // The pointer is null if the server was never created. An exit status other than 0 after
    // SIGTERM fails the suite, so a server that crashed during the tests does not go unnoticed.
    if (server_) {
      EXPECT_EQ(server_->StopWith(SIGTERM), 0);
    }
    server_.reset();
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the bodies may rely on a
    // server and a URL.
    ASSERT_TRUE(server_ && !url_.empty()) << "the local server did not start";
    // The result is true when an answer came, whatever its status. Without this step a fault left
    // over from the previous test could hit the requests of this one.
    ASSERT_TRUE(Control().Delete("/_faults"));
  }

  // Builds a new client from url_ for each call, so no connection is shared between control
  // requests. It may be called only once the URL is known.
  static httplib::Client Control() { return httplib::Client(url_); }

  static void AddFault(const std::string& json) {
    auto reply = Control().Post("/_faults", json, "application/json");
    // The reply must be tested first, because it holds no response to read a status from when the
    // exchange itself failed. A fatal failure here ends AddFault but not the test that called it;
    // the test is still marked as failed.
    ASSERT_TRUE(reply) << "no answer to POST /_faults";
    ASSERT_LT(reply->status, 300) << reply->body;
  }

  // How often the server received path (from GET /_stats).
  static int RequestCount(const std::string& path) {
    auto reply = Control().Get("/_stats");
    // -1 tells a missing answer from a path that has not been requested, which reads as 0 because
    // a null JSON value converts to 0. The server is shared by the suite, so a test takes the
    // count before and after and compares the difference.
    if (!reply) return -1;
    return ParseJson(reply->body)["paths"][path].asInt();
  }

  // Runs the program against the server with the seed's bearer token in the
  // environment, and checks that none of the secrets it knows leaked, except the
  // ones the command was asked to print.
  RunResult Run(const std::vector<std::string>& arguments, Environment environment = {},
                const std::vector<std::string>& allowedOnStdout = {}) {
    // emplace inserts only when the key is absent. A case that passes {"ASC_ACCESS_TOKEN",
    // "not-the-token"} keeps that value, and one that passes nothing gets the seed's token.
    environment.emplace("ASC_BASE_URL", url_);
    environment.emplace("ASC_ACCESS_TOKEN", kBearer);
    RunResult result = TestSupport::Run(ASC_CLI_PATH, arguments, environment);
    // The check records failures without stopping, so the test still receives the result and can
    // report on the rest of it.
    ExpectNoSecrets(result, allowedOnStdout);
    return result;
  }

  // Standard error may not hold a known secret in any case; standard output may hold those in
  // allowed. Tests that start the program with TestSupport::Run or RunCli do not pass through here
  // by themselves.
  void ExpectNoSecrets(const RunResult& result, const std::vector<std::string>& allowed) {
    std::vector<std::string> secrets = {kBearer, kAgentSecret, kServiceSecret};
    // Secrets issued while the test runs are searched for as well, but only from the moment the
    // test adds them. A run that issues a secret has finished by then.
    secrets.insert(secrets.end(), extraSecrets_.begin(), extraSecrets_.end());
    for (const std::string& secret : secrets) {
      EXPECT_FALSE(Contains(result.err, secret)) << "a secret on stderr:\n" << result.err;
      // The whole value is compared, so an allowed entry must be exactly the secret: "Bearer "
      // followed by the token would not permit the token.
      const bool mayPrint = std::find(allowed.begin(), allowed.end(), secret) != allowed.end();
      if (!mayPrint) {
        EXPECT_FALSE(Contains(result.out, secret)) << "on stdout:\n" << result.out;
      }
    }
  }

  std::vector<std::string> extraSecrets_;  // issued during a test
  static std::unique_ptr<TestSupport::ChildProcess> server_;
  static std::string url_;
};

std::unique_ptr<TestSupport::ChildProcess> CliAgainstServer::server_;
std::string CliAgainstServer::url_;

// The overview must list each sub-command, and each one's own help must be reachable in three
// ways: with --help after the name, with -h before it, and through the help sub-command. No
// environment is given, so help may not depend on a URL or a token.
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
    // The spaces around the name tie the match to the command list. Without them "tenant" would
    // also be found inside "--tenant-id", and the check would pass with the command missing.
    EXPECT_TRUE(Contains(program.out, std::string("  ") + c.command + " ")) << program.out;
    for (const auto& arguments :
         {std::vector<std::string>{c.command, "--help"}, std::vector<std::string>{"-h", c.command},
          std::vector<std::string>{"help", c.command}}) {
      const RunResult help = RunCli(arguments);
      EXPECT_EQ(help.exitCode, 0) << help.err;
      EXPECT_TRUE(Contains(help.out, std::string("Usage: account-server-client ") + c.command));
      EXPECT_TRUE(Contains(help.out, c.option)) << help.out;
      EXPECT_TRUE(Contains(help.out, "Exit codes:")) << help.out;
    }
  }
}

TEST(CliHelp, HelpSubCommandAndShortVersionOption) {
  const RunResult help = RunCli({"help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  // Comparing the two forms with each other keeps them identical without repeating the text here,
  // so a change to the help needs no change in this test.
  EXPECT_EQ(help.out, RunCli({"--help"}).out);
  const RunResult version = RunCli({"-V"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, RunCli({"--version"}).out);
}

TEST(CliHelp, VersionNamesTheProgramTheLibraryAndLibcurl) {
  const RunResult result = RunCli({"--version"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string version = ASC_PROJECT_VERSION;
  // The line feed after the version makes the match exact: with version 1.2, a first line ending
  // in 1.2.3 would not pass. Position 0 requires it to be the first line.
  EXPECT_EQ(result.out.rfind("account-server-client " + version + "\n", 0), 0u) << result.out;
  EXPECT_TRUE(Contains(result.out, "\nlibaccount_server_client " + version + "\n")) << result.out;
  // Only the name is checked, because the version of libcurl depends on the machine. The line feed
  // before it requires it to start a line.
  EXPECT_TRUE(Contains(result.out, "\nlibcurl/")) << result.out;
}

TEST(CliHelp, HelpListsEveryExitCode) {
  const RunResult result = RunCli({"--help"});
  // The number and the start of its description are matched together, so exchanging the meaning of
  // two codes fails the test.
  for (const char* line : {"  3  authentication", "  4  not found", "  5  conflict",
                           "  6  server unavailable", "  7  an answer that is not as expected"}) {
    EXPECT_TRUE(Contains(result.out, line)) << result.out;
  }
}

// A usage error exits with 2, explains itself on standard error and prints nothing on standard
// output. Each row is a full command line with its own environment, so that one mistake is the
// only reason for the refusal.
TEST(CliUsage, MistakesExitWithTwoAndSayWhy) {
  const std::string missing = testing::TempDir() + "cli_test_no_such_file";
  // This file exists and can be read, which separates the message "is empty" from the "cannot
  // read" that the missing path gives.
  const std::string empty = WriteTempFile("empty_token", "");
  // With a valid URL and token supplied, a row can fail only through its arguments. Rows about a
  // missing URL or token give a smaller environment instead.
  const Environment withUrlAndToken = {{"ASC_BASE_URL", "http://127.0.0.1:9"},
                                       {"ASC_ACCESS_TOKEN", "t"}};
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    const char* says;
  };
  // Expectations that end in a line feed also prove that nothing follows: "unknown option
  // --colour" has no similar option, so no "did you mean" may be added, while --jsn is close
  // enough to --json. The short options -v and -q are reported by their long names. In the last
  // row the certificate file is empty yet readable, so the complaint must be about the missing
  // key.
  const std::vector<Case> cases = {
      {{}, {}, "no sub-command"},
      {{"tenants"}, {}, "unknown sub-command 'tenants' (did you mean tenant?)"},
      {{"regster", "--client-id", "c"}, {}, "(did you mean register?)"},
      {{"help", "nope"}, {}, "unknown sub-command 'nope'\n"},
      {{"tenant", "--id", "t", "--jsn"},
       withUrlAndToken,
       "unknown option --jsn (did you mean --json?)"},
      {{"tenant", "--id", "t", "--colour"}, withUrlAndToken, "unknown option --colour\n"},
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
      {{"tenant", "--id", ""}, withUrlAndToken, "--id needs a value that is not empty"},
      {{"tenant", "--id="}, withUrlAndToken, "--id needs a value that is not empty"},
      {{"register", "--client-id", "c", "--tenant-id", ""},
       withUrlAndToken,
       "--tenant-id needs a value that is not empty"},
      {{"tenant", "--id", "t", "--verbose", "--quiet"}, withUrlAndToken, "exclude each other"},
      {{"tenant", "--id", "t", "-v", "-q"}, withUrlAndToken, "--verbose and --quiet exclude"},
      {{"client-secret", "--id", "a", "--client-id", "a"}, withUrlAndToken, "give one of them"},
      {{"client-secret"}, withUrlAndToken, "needs --client-id ID or ASC_CLIENT_ID"},
      {{"client-secret", "--id", ""}, withUrlAndToken, "--id needs a value that is not empty"},
      {{"tenant", "--id", "t", "--key", "k.pem"}, withUrlAndToken, "--key needs --cert"},
      {{"tenant", "--id", "t", "--cert", missing}, withUrlAndToken, "--cert: cannot read"},
      {{"tenant", "--id", "t", "--cert", empty, "--key", missing},
       withUrlAndToken,
       "--key: cannot read"},
  };
  for (const Case& c : cases) {
    // Joins the words into a label for failure messages, since the rows have no names. The first
    // row has no words and gives an empty label.
    std::string joined;
    for (const std::string& word : c.arguments) joined += word + " ";
    SCOPED_TRACE(joined);
    const RunResult result = RunCli(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
    // Keeps a mistake from putting text into a pipe that expects a result.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

// Every value is checked before anything is sent: the base URL (option or variable),
// the proxy, the TLS files and the secrets.
TEST(CliUsage, BadInputIsRefusedBeforeSending) {
  const std::string directory = testing::TempDir();
  const std::string missing = directory + "cli_test_no_such_file";
  // One line break at the end of a secret file is accepted elsewhere in these tests; here a second
  // line follows it, so the value itself would hold a break and has to be refused.
  const std::string twoLines = WriteTempFile("two_line_token", "first\nsecond\n");
  // The length is needed: without it the string would be built up to the NUL and the file would
  // hold only "a", which is a valid token.
  const std::string withNul = WriteTempFile("nul_token", std::string("a\0b", 3));
  // The content is not a certificate. The final run of this test relies on the argument check
  // asking only whether the file can be read.
  const std::string caFile = WriteTempFile("ca.pem", "not used: nothing is sent");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    std::string says;
  };
  // The ports 0 and 65536 lie just outside the valid range of 1 to 65535. The IPv6 rows go through
  // the ways the brackets can go wrong: absent, not closed, holding something that is not an
  // address, and followed by something other than a port. Rows that set a variable expect its name
  // in the message, so the user learns which source held the bad value.
  const std::vector<Case> cases = {
      {"not http", {"--base-url", "ftp://127.0.0.1"}, {}, "must start with http:// or https://"},
      {"no scheme", {"--base-url", "127.0.0.1:8080"}, {}, "must start with http://"},
      {"no host", {"--base-url", "http://"}, {}, "has no host"},
      {"no host before the port", {"--base-url", "http://:80"}, {}, "has no host"},
      {"user information", {"--base-url", "http://u:pw@127.0.0.1"}, {}, "user information"},
      {"query", {"--base-url", "http://127.0.0.1/?a=b"}, {}, "query"},
      {"fragment", {"--base-url", "http://127.0.0.1/#top"}, {}, "fragment"},
      {"space", {"--base-url", "http://127.0.0.1 /"}, {}, "space or a control character"},
      {"line feed", {"--base-url", "http://127.0.0.1\n"}, {}, "space or a control character"},
      {"port zero", {"--base-url", "http://127.0.0.1:0"}, {}, "port must be a number"},
      {"port too high", {"--base-url", "http://127.0.0.1:65536"}, {}, "port must be a number"},
      {"port not a number", {"--base-url", "http://127.0.0.1:http"}, {}, "port must be a number"},
      {"IPv6 without brackets", {"--base-url", "http://::1:80"}, {}, "in brackets"},
      {"IPv6 not closed", {"--base-url", "http://[::1:80"}, {}, "lacks its ']'"},
      {"IPv6 not hex", {"--base-url", "http://[::g]:80"}, {}, "not valid"},
      {"after the IPv6 address", {"--base-url", "http://[::1]x"}, {}, "only ':port'"},
      {"bad host character", {"--base-url", "http://a_b!c"}, {}, "cannot hold"},
      {"the variable is checked too",
       {},
       {{"ASC_BASE_URL", "http://a@127.0.0.1"}},
       "ASC_BASE_URL: the URL must not hold user information"},
      {"proxy not http", {"--proxy", "socks5://127.0.0.1:1080"}, {}, "--proxy: the URL must"},
      {"proxy with a password", {"--proxy", "http://u:pw@127.0.0.1:3128"}, {}, "--proxy: the URL"},
      {"CA file missing", {"--ca-file", missing}, {}, "--ca-file: cannot read '" + missing},
      {"CA file a directory", {"--ca-file", directory}, {}, "is a directory"},
      {"CA file empty name", {"--ca-file="}, {}, "--ca-file needs a file name"},
      {"token file a directory", {"--access-token-file", directory}, {}, "is a directory"},
      {"token with a line feed", {"--access-token-file", twoLines}, {}, "line break or a NUL"},
      {"token with NUL", {"--access-token-file", withNul}, {}, "line break or a NUL"},
      {"variable with CR",
       {},
       {{"ASC_ACCESS_TOKEN", "a\rb"}},
       "ASC_ACCESS_TOKEN: the secret holds a line break"},
      {"variable with LF",
       {},
       {{"ASC_ACCESS_TOKEN", "a\nb"}},
       "ASC_ACCESS_TOKEN: the secret holds a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a command that is complete, so the words added from the case are the only thing
    // that can be refused.
    std::vector<std::string> arguments = {"tenant", "--id", "t"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Environment environment = c.environment;
    // Fills in a good URL and token only where the case did not set its own. Replacing them would
    // remove the bad values that some rows put in the environment.
    environment.emplace("ASC_BASE_URL", "http://127.0.0.1:9");
    environment.emplace("ASC_ACCESS_TOKEN", "t");
    const RunResult result = RunCli(arguments, environment);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
    // Two of the URLs carry "u:pw@". A message that repeated the URL would show the password in
    // it.
    EXPECT_FALSE(Contains(result.err, "pw@")) << "a refused URL is not repeated";
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  // The TLS files of a good invocation pass the checks.
  const RunResult checked =
      RunCli({"tenant", "--id", "t", "--ca-file", caFile, "--connect-timeout", "5"},
             {{"ASC_BASE_URL", "http://127.0.0.1:9"}, {"ASC_ACCESS_TOKEN", "t"}});
  // The exit code is only required not to be 2: the run gets past the checks and may then fail on
  // the connection, which is a different matter.
  EXPECT_NE(checked.exitCode, 2) << checked.err;
}

// These must not be refused: a scheme in capitals, a trailing slash, a path prefix and IPv6
// addresses in brackets. Nothing has to answer at them, so the test accepts any outcome but a
// usage error.
TEST(CliUsage, GoodUrlsPassTheChecks) {
  for (const char* url : {"http://127.0.0.1:9", "HTTP://127.0.0.1:9/", "http://127.0.0.1:9/prefix",
                          "http://[::1]:9", "https://[::1]:9/"}) {
    SCOPED_TRACE(url);
    // The time limit bounds the wait if a connection attempt hangs, and --quiet keeps standard
    // error short for the check below.
    const RunResult result = RunCli({"tenant", "--id", "t", "--connect-timeout", "5", "--quiet"},
                                    {{"ASC_BASE_URL", url}, {"ASC_ACCESS_TOKEN", "t"}});
    EXPECT_NE(result.exitCode, 2) << result.err;
    EXPECT_FALSE(Contains(result.err, "--help")) << result.err;
  }
}

TEST(CliOutput, AFailedWriteToStandardOutputFails) {
  for (const auto& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
        std::vector<std::string>{"tenant", "--help"}}) {
    SCOPED_TRACE(arguments[0]);
    // Writing to /dev/full always fails with ENOSPC although opening it works. Output that is
    // still buffered when the program ends has to be flushed and checked there, or the loss would
    // go unseen and the exit code would be 0.
    const RunResult result = TestSupport::Run(ASC_CLI_PATH, arguments, {}, {"", "/dev/full"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "cannot write to standard output")) << result.err;
  }
}

// Both spellings are tried, the value as a separate word and after an equals sign. The refusal has
// to name the problem without repeating the value, since standard error often ends up in logs.
TEST(CliUsage, SecretsAreRefusedOnTheCommandLineWithoutEchoingThem) {
  const std::string secret = "do-not-echo-me-8812";
  const std::vector<std::vector<std::string>> cases = {
      {"tenant", "--id", "t", "--access-token", secret},
      {"tenant", "--id", "t", "--access-token=" + secret},
      {"token", "--client-id", "c", "--client-secret", secret},
      {"unregister", "--client-id", "c", "--authorization=Bearer " + secret},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[3]);
    // No token is set and the address is not a real server, so exit code 2 shows that the command
    // line was refused before either mattered.
    const RunResult result = RunCli(arguments, {{"ASC_BASE_URL", "http://127.0.0.1:9"}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, "never taken from the command line")) << result.err;
    // The two streams are joined so that one search covers both.
    EXPECT_FALSE(Contains(result.err + result.out, secret));
  }
}

// Reads one object of each kind and also covers the order of sources: a token file beats the
// variable, and client-secret takes its client from --id, --client-id or ASC_CLIENT_ID.
TEST_F(CliAgainstServer, ReadsEachObject) {
  // The line feed imitates a file made with an editor or echo. The token must be sent without it
  // for the server to accept it.
  const std::string tokenFile = WriteTempFile("bearer", kBearer + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    std::string human;
    std::vector<std::string> allowed;
  };
  // A case may replace what Run would fill in: the row with a trailing slash passes its own base
  // URL, and the token file row passes a wrong token that must lose. The root tenant has no
  // parent, and its line is still printed with an empty value, so the number of lines does not
  // depend on the data.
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
    const RunResult human = Run(c.arguments, c.environment, c.allowed);
    EXPECT_EQ(human.exitCode, 0) << human.err;
    // The whole text is compared, so an added line, such as a log message on the wrong stream,
    // fails the case.
    EXPECT_EQ(human.out, c.human);

    std::vector<std::string> jsonArguments = c.arguments;
    // The option goes on a copy, because the cases are constant and the same words were used for
    // the text run.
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
  // The name contains a line feed. If it were printed raw there would be two line breaks; one
  // means that it was escaped and the document stays on a single line.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  const Json::Value tenant = ParseJson(result.out);
  // The expected value has a real tab, line feed and byte 1, because ParseJson has already undone
  // the escapes. The space after \x01 is also what ends that escape; a hex digit there would be
  // read as part of it.
  EXPECT_EQ(tenant["name"].asString(),
            "say \"hi\" \\ tab\there\nnext \x01 caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(tenant["parent_id"].asString(), "t-acme");
}

// With --json a failure is one JSON document on standard error, nothing on standard
// output; --quiet leaves its chain out.
TEST_F(CliAgainstServer, JsonFailuresAreOneDocumentOnStandardError) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "with the chain");
    std::vector<std::string> arguments = {"tenant", "--id", "t-missing", "--json"};
    if (quiet) arguments.push_back("--quiet");
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_TRUE(result.out.empty()) << result.out;
    // Fatal, because the parse below makes sense only for a single document. It also shows that
    // the chain is a JSON member and not extra lines of text.
    ASSERT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    const Json::Value error = ParseJson(result.err)["error"];
    EXPECT_EQ(
        error.getMemberNames(),
        (quiet ? std::vector<std::string>{"code", "exit_code", "http_status", "message"}
               : std::vector<std::string>{"chain", "code", "exit_code", "http_status", "message"}))
        << result.err;
    EXPECT_EQ(error["message"].asString(), "tenant t-missing not found (HTTP 404)");
    EXPECT_EQ(error["code"].asString(), "0x0295002E");
    EXPECT_EQ(error["http_status"].asInt(), 404);
    EXPECT_EQ(error["exit_code"].asInt(), 4);
    if (!quiet) {
      // The size is checked fatally before the entries are read by index.
      ASSERT_EQ(error["chain"].size(), 2u) << result.err;
      // The chain runs from the outer record to its cause. The code reported at the top of the
      // document equals that of entry 1, so it is taken from the cause that explains the 404 and
      // not from the outermost record.
      EXPECT_EQ(error["chain"][0]["code"].asString(), "0x00040011");
      EXPECT_EQ(error["chain"][1]["code"].asString(), "0x0295002E");
      EXPECT_TRUE(Contains(error["chain"][1]["message"].asString(), "response: 404"));
    }
  }
}

// register, token for the new client, a read with that token, unregister, and the
// token request failing afterwards.
TEST_F(CliAgainstServer, RegisterTokenUnregisterRoundTrip) {
  // The variable holds the complete header value with its scheme. Run adds the plain token as
  // well, but register and unregister are meant to use this one.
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
  // Fatal, since an empty secret would make the leak check below match any text and fail with a
  // misleading message.
  ASSERT_FALSE(clientSecret.empty());
  ASSERT_FALSE(registrationToken.empty());
  // The register run has already printed both values as it should. From this point they count as
  // secrets for each later Run in this test.
  extraSecrets_ = {clientSecret, registrationToken};

  // Registering the same client again has to fail while it still exists. The whole of standard
  // error is compared, so neither a chain nor a second line may appear by default.
  const RunResult again =
      Run({"register", "--client-id", "cli-new-client", "--tenant-id", "t-acme"}, authorization);
  EXPECT_EQ(again.exitCode, 5);
  EXPECT_EQ(again.err,
            "account-server-client: client cli-new-client is already registered (HTTP 409)\n");

  // Holds the secret with no line ending, the other form a secret file may take besides the one in
  // ReadsEachObject.
  const std::string secretFile = WriteTempFile("client_secret", clientSecret);
  const RunResult token = Run({"token", "--client-id", "cli-new-client", "--client-secret-file",
                               secretFile, "--scope", "accounts.read"});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  ASSERT_EQ(token.out.back(), '\n');
  // The text form is the token and one line feed. The feed is cut off here, because the program
  // refuses a secret that holds a line break within it and the later search should be for the
  // token alone.
  const std::string accessToken = token.out.substr(0, token.out.size() - 1);
  ASSERT_FALSE(accessToken.empty());
  // Added only after the token run, whose job was to print it; the tenant read that follows must
  // not show it.
  extraSecrets_.push_back(accessToken);

  const RunResult tenant =
      Run({"tenant", "--id", "t-acme"}, {{"ASC_ACCESS_TOKEN", accessToken}}, {});
  EXPECT_EQ(tenant.exitCode, 0) << tenant.err;
  EXPECT_EQ(tenant.out, "name: Acme Corp\nparent_id: t-root\n");

  const RunResult unregistered =
      Run({"unregister", "--client-id", "cli-new-client"}, authorization);
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.err;
  EXPECT_EQ(unregistered.out, "unregistered client cli-new-client\n");

  // The credentials worked before the client was unregistered, so the 401 proves that it is gone.
  // The secret comes from the variable this time, which covers the other source.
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
  // The secret goes in through the environment and is not on the allowed list, so Run fails the
  // test if the answer repeats it.
  const RunResult token =
      Run({"token", "--client-id", "agent-1", "--json", "--user-agent", "cli/1"},
          {{"ASC_CLIENT_SECRET", kAgentSecret}}, {});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  const std::string accessToken = ParseJson(token.out)["access_token"].asString();
  EXPECT_FALSE(accessToken.empty()) << token.out;
}

// Every failure in its three shapes: by default exactly one line that says what
// happened, the exit code its kind; --verbose puts the decoded chain after that
// line; --json gives the line as the message, with the code of the record it was
// decided from and the HTTP status.
TEST_F(CliAgainstServer, FailuresSayWhatHappenedInOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    const char* fault;  // a rule for POST /_faults, or null
    int exitCode;
    std::string line;
    const char* code;                // of the --json document
    int status;                      // 0: null in the --json document
    std::vector<std::string> chain;  // parts of the --verbose chain
  };
  const std::string server = url_.substr(std::string("http://").size());
  const Environment authorization = {{"ASC_AUTHORIZATION", "Bearer " + kBearer}};
  const Environment agentSecret = {{"ASC_CLIENT_SECRET", kAgentSecret}};
  // The line depends on more than the HTTP status. A 404 names a missing tenant or client for a
  // read but a missing endpoint for a token request, and an answer with status 200 still ends in
  // exit code 7 when its body does not fit. A 503 means unavailable and gives 6, while a 500 gives
  // the general 1. The time-out row waits one second against a delay of 2000 ms, so the client
  // gives up first.
  const std::vector<Case> cases = {
      {{"tenant", "--id", "t-missing"},
       {},
       nullptr,
       4,
       "tenant t-missing not found (HTTP 404)",
       "0x0295002E",
       404,
       {"error 0x00040011", "in GetInfoJson", "caused by 0x0295002E", "HttpStatus = 404",
        "/api/account_server/v2/tenants/t-missing"}},
      {{"client-secret", "--id", "nobody"},
       {},
       nullptr,
       4,
       "client nobody not found (HTTP 404)",
       "0x0295002E",
       404,
       {"caused by 0x0295002E"}},
      {{"unregister", "--client-id", "nobody"},
       authorization,
       nullptr,
       4,
       "client nobody not found (HTTP 404)",
       "0x0295002E",
       404,
       {"HttpStatus = 404"}},
      {{"token", "--client-id", "agent-1"},
       agentSecret,
       R"({"action": "status", "status": 404, "path_prefix": "/idp/token"})",
       4,
       "no token endpoint at " + server + " (HTTP 404)",
       "0x0295002E",
       404,
       {"HttpStatus = 404"}},
      {{"register", "--client-id", "agent-1", "--tenant-id", "t-acme"},
       authorization,
       nullptr,
       5,
       "client agent-1 is already registered (HTTP 409)",
       "0x0295002D",
       409,
       {"error 0x0295002D"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "status", "status": 409})",
       5,
       "tenant t-acme: conflict (HTTP 409)",
       "0x02950001",
       409,
       {"HttpStatus = 409"}},
      {{"tenant", "--id", "t-acme"},
       {{"ASC_ACCESS_TOKEN", "wrong-token-3141"}},
       nullptr,
       3,
       "tenant t-acme: the credentials were refused (HTTP 401)",
       "0x02950015",
       401,
       {"error 0x02950015", "caused by 0x00040014", "HttpStatus = 401"}},
      {{"token", "--client-id", "agent-1"},
       {{"ASC_CLIENT_SECRET", "wrong-secret-1618"}},
       nullptr,
       3,
       "client agent-1: the credentials were refused (HTTP 401)",
       "0x02950015",
       401,
       {"error 0x02950015"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "status", "status": 403})",
       3,
       "tenant t-acme: access denied (HTTP 403)",
       "0x02950015",
       403,
       {"HttpStatus = 403"}},
      {{"agent", "--id", "service-1"},
       {},
       nullptr,
       7,
       "client service-1 is not an agent",
       "0x00040011",
       0,
       {"error 0x00040011", "GetAgentInfo"}},
      {{"storage", "--id", "s-old"},
       {},
       nullptr,
       7,
       "storage s-old does not have the supported capability",
       "0x00040011",
       0,
       {"error 0x00040011", "CheckStorageCapabilities"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "malformed"})",
       7,
       "the answer for tenant t-acme is not JSON",
       "0x02900001",
       0,
       {"error 0x02900001"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "status", "status": 200, "body": "{\"name\": 5}"})",
       7,
       "the answer for tenant t-acme is not as expected",
       "0x00040011",
       0,
       {"error 0x00040011"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "drop"})",
       6,
       "the exchange with " + server + " failed: Empty reply from server",
       "0x0310000D",
       0,
       {"caused by 0x0310000D"}},
      {{"tenant", "--id", "t-acme", "--timeout", "1"},
       {},
       R"({"action": "delay", "delay_ms": 2000})",
       6,
       "no answer from " + server + " in time (time-out)",
       "0x0310000A",
       0,
       {"caused by 0x0310000A"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "status", "status": 503})",
       6,
       server + " is unavailable (HTTP 503)",
       "0x02950001",
       503,
       {"HttpStatus = 503"}},
      {{"tenant", "--id", "t-acme"},
       {},
       R"({"action": "status", "status": 500})",
       1,
       "tenant t-acme: the server answered with an error (HTTP 500)",
       "0x02950001",
       500,
       {"HttpStatus = 500"}},
      {{"token", "--client-id", "agent-1", "--scope", "bogus.scope"},
       agentSecret,
       nullptr,
       1,
       "the token endpoint refused the scope (HTTP 400)",
       "0x0295002C",
       400,
       {"error 0x0295002C: Invalid scope: bogus.scope", "caused by 0x02950002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string reported = "account-server-client: " + c.line + "\n";
    for (const char* shape : {"default", "--verbose", "--json"}) {
      SCOPED_TRACE(shape);
      // Each shape is a separate run with its own requests. Clearing and adding the rule again
      // gives the three runs the same starting point, even if a run used the rule up, and keeps
      // the previous case's rule out of this one.
      ASSERT_TRUE(Control().Delete("/_faults"));
      if (c.fault != nullptr) AddFault(c.fault);
      std::vector<std::string> arguments = c.arguments;
      // The label of a shape is also the option to add, except for "default", which stands for no
      // option.
      if (std::string(shape) != "default") arguments.push_back(shape);
      const RunResult result = Run(arguments, c.environment);
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      EXPECT_TRUE(result.out.empty()) << result.out;
      // Fatal, because back() on an empty string is undefined.
      ASSERT_FALSE(result.err.empty());
      EXPECT_EQ(result.err.back(), '\n') << "the last line is not ended:\n" << result.err;
      if (std::string(shape) == "default") {
        // Equality rules out a second line, such as a log message or part of the chain.
        EXPECT_EQ(result.err, reported);
      } else if (std::string(shape) == "--verbose") {
        // The line feed in front requires output before the line, which --verbose produces, and
        // "error 0x" directly behind it requires the chain to start on the next line. Finding the
        // three parts separately would not prove their order.
        const size_t line = result.err.find("\n" + reported + "error 0x");
        ASSERT_NE(line, std::string::npos) << "no line with the chain after it:\n" << result.err;
        // Looks for the parts from the reported line onward. A code that appears only in the log
        // lines above it does not count as part of the chain.
        const std::string chain = result.err.substr(line);
        for (const std::string& part : c.chain) EXPECT_TRUE(Contains(chain, part)) << chain;
      } else {
        const Json::Value error = ParseJson(result.err)["error"];
        EXPECT_EQ(error["message"].asString(), c.line) << result.err;
        EXPECT_EQ(error["code"].asString(), c.code) << result.err;
        EXPECT_EQ(error["exit_code"].asInt(), c.exitCode) << result.err;
        // 0 in the table means that no HTTP status belongs to the failure. The member is then
        // null; a number would suggest that the server had answered with it.
        if (c.status == 0) {
          EXPECT_TRUE(error["http_status"].isNull()) << result.err;
        } else {
          EXPECT_EQ(error["http_status"].asInt(), c.status) << result.err;
        }
      }
      // These are the wrong credentials from the table. They are not in the list that Run searches
      // for, so they need a search of their own: a refused secret may still be a real one with a
      // typing error.
      for (const char* secret : {"wrong-token-3141", "wrong-secret-1618"}) {
        EXPECT_FALSE(Contains(result.err, secret)) << result.err;
      }
      EXPECT_FALSE(Contains(result.err, "could not be read")) << result.err;
    }
  }
}

// A hint ends the line where the chain shows a likely mistake of the caller's, and
// only there.
TEST_F(CliAgainstServer, HintsEndTheLineWhereTheyHelp) {
  // A port on which a connection is refused, used below both as a server and as a proxy.
  const std::string refused = "127.0.0.1:" + std::to_string(TestSupport::RefusingPort());
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    int exitCode;
    std::string line;
  };
  // With a base URL ending in /api the request goes to /api/api/account_server/v2, which gives the
  // 404 the hint explains. The second row has a trailing slash that the message leaves out. The
  // row with /apis also fails with 404 but must have no hint, because only a complete path segment
  // counts as the mistake. The last two rows differ in who refused the connection, and the hint
  // must name the right one.
  const std::vector<Case> cases = {
      {{"tenant", "--id", "t-acme"},
       {{"ASC_BASE_URL", url_ + "/api"}},
       4,
       "tenant t-acme not found (HTTP 404); the base URL should not end in /api: the library "
       "appends /api/account_server/v2 itself"},
      {{"client-secret", "--id", "agent-1", "--base-url", url_ + "/api/account_server/v2/"},
       {},
       4,
       "client agent-1 not found (HTTP 404); the base URL should not end in "
       "/api/account_server/v2: the library appends /api/account_server/v2 itself"},
      {{"token", "--client-id", "agent-1", "--base-url", url_ + "/idp"},
       {{"ASC_CLIENT_SECRET", kAgentSecret}},
       4,
       "no token endpoint at " + url_.substr(7) +
           " (HTTP 404); the base URL should not end in /idp: the library appends /idp/token "
           "itself"},
      {{"tenant", "--id", "t-acme", "--base-url", url_ + "/apis"},
       {},
       4,
       "tenant t-acme not found (HTTP 404)"},
      {{"tenant", "--id", "t-acme", "--base-url", "http://" + refused},
       {},
       6,
       "cannot connect to " + refused + ": connection refused; is the server running at " +
           refused + "?"},
      {{"tenant", "--id", "t-acme", "--proxy", "http://" + refused},
       {},
       6,
       "cannot connect to the proxy " + refused + ": connection refused; is the proxy running at " +
           refused + "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Run still sets ASC_BASE_URL to the working server in the rows that use --base-url, so their
    // failures also show that the option beats the variable.
    const RunResult result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Compared as a whole, so the row without a hint fails if one is added.
    EXPECT_EQ(result.err, "account-server-client: " + c.line + "\n");
  }
}

// By default a failure is one line; --verbose adds the chain, the library's lines and
// the exchange; --quiet keeps the line alone; ASC_LOG_LEVEL and ASC_HTTP_TRACE set by
// the user are kept unless --quiet is given.
TEST_F(CliAgainstServer, VerboseAndQuietChooseWhatStandardErrorHolds) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    Environment environment;
    bool libraryLines;
    bool chain;
    bool trace;
  };
  const Environment userTrace = {{"ASC_HTTP_TRACE", "1"}};
  // Three independent parts of the output are expected or forbidden. The rows with a variable show
  // that each part can be switched on alone: the level brings the library's lines without the
  // trace, and the trace comes without the lines. Neither brings the chain, which belongs to
  // --verbose.
  const std::vector<Case> cases = {
      {"default", {}, {}, false, false, false},
      {"verbose", {"--verbose"}, {}, true, true, true},
      {"quiet", {"--quiet"}, {}, false, false, false},
      {"the user's level", {}, {{"ASC_LOG_LEVEL", "2"}}, true, false, false},
      {"the user's trace", {}, userTrace, false, false, true},
      {"quiet beats the user's level", {"--quiet"}, {{"ASC_LOG_LEVEL", "2"}}, false, false, false},
      {"quiet beats the user's trace", {"--quiet"}, userTrace, false, false, false},
  };
  const std::string line = "account-server-client: the exchange with " + url_.substr(7) +
                           " failed: Empty reply from server\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Control().Delete("/_faults"));
    // Two drops are needed because --retries 1 allows two attempts. With only one, the retry would
    // succeed and there would be no failure to print.
    AddFault(R"({"action": "drop", "count": 2})");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme", "--retries", "1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(arguments, c.environment);
    EXPECT_EQ(result.exitCode, 6) << result.err;
    // Each part is recognised by a text of its own, and the comparison with a bool checks presence
    // and absence with the same statement.
    EXPECT_EQ(Contains(result.err, "account_server_client 2 "), c.libraryLines) << result.err;
    EXPECT_EQ(Contains(result.err, "Reattempts are over"), c.libraryLines) << result.err;
    EXPECT_EQ(Contains(result.err, "caused by 0x0310000D"), c.chain) << result.err;
    EXPECT_EQ(Contains(result.err, "\n> GET /api/account_server/v2/tenants/t-acme HTTP/1.1\n"),
              c.trace)
        << result.err;
    // With all three parts off the failure line must be the whole output; otherwise it only has to
    // be present among the others.
    if (!c.libraryLines && !c.chain && !c.trace) {
      EXPECT_EQ(result.err, line);
    } else {
      // The line feed put in front lets the line match at the very start of the output as well,
      // while still requiring that it begins a line.
      EXPECT_TRUE(Contains("\n" + result.err, "\n" + line)) << result.err;
    }
  }
}

// --verbose shows each request and answer head as curl -v does, from libhttp, with
// the credentials replaced and no body: neither the token form with the client
// secret nor answers holding tokens and secrets.
TEST_F(CliAgainstServer, VerboseShowsTheExchangeWithoutSecretsOrBodies) {
  const std::string host = "> Host: " + url_.substr(7) + "\n";
  const RunResult tenant = Run({"tenant", "--id", "t-acme", "--verbose"});
  EXPECT_EQ(tenant.exitCode, 0) << tenant.err;
  EXPECT_EQ(tenant.out, "name: Acme Corp\nparent_id: t-root\n");
  // The lines are looked for one by one, so other headers may come between them. The redacted
  // Authorization line shows that the header was sent without showing its value.
  for (const std::string& line :
       {std::string("> GET /api/account_server/v2/tenants/t-acme HTTP/1.1\n"), host,
        std::string("> Authorization: Bearer [redacted]\n"), std::string("< HTTP/1.1 200 OK\n"),
        std::string("< Content-Type: application/json\n")}) {
    EXPECT_TRUE(Contains(tenant.err, line)) << "no " << line << "in:\n" << tenant.err;
  }
  EXPECT_TRUE(Contains("\n" + tenant.err, "\n* ")) << tenant.err;
  // The tenant's name is part of the answer's body and not of its head, so finding it on standard
  // error would mean that the body was traced. It is expected on standard output, as checked
  // above.
  EXPECT_FALSE(Contains(tenant.err, "Acme Corp")) << "an answer body:\n" << tenant.err;

  const RunResult token = Run({"token", "--client-id", "agent-1", "--verbose"},
                              {{"ASC_CLIENT_SECRET", kAgentSecret}}, {});
  ASSERT_EQ(token.exitCode, 0) << token.err;
  EXPECT_TRUE(Contains(token.err, "> POST /idp/token HTTP/1.1\n")) << token.err;
  EXPECT_TRUE(Contains(token.err, "< HTTP/1.1 200 OK\n")) << token.err;
  // grant_type is a field of the form that also carries the client secret, so its absence shows
  // that the request body was not traced, even where the secret itself might be encoded
  // differently.
  EXPECT_FALSE(Contains(token.err, "grant_type")) << "the token form:\n" << token.err;
  EXPECT_FALSE(Contains(token.err, "access_token")) << "the answer:\n" << token.err;
  // The issued token is not in the list Run searches for, so it is taken from the output, without
  // its line feed, and looked for here.
  EXPECT_FALSE(Contains(token.err, token.out.substr(0, token.out.size() - 1))) << token.err;

  const Environment authorization = {{"ASC_AUTHORIZATION", "Bearer " + kBearer}};
  const RunResult registered = Run({"register", "--client-id", "cli-traced-client", "--tenant-id",
                                    "t-acme", "--json", "--verbose"},
                                   authorization);
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  const Json::Value credentials = ParseJson(registered.out);
  extraSecrets_ = {credentials["client_secret"].asString(),
                   credentials["registration_access_token"].asString()};
  // The new secrets were unknown when Run made its own check, so the result is checked again. They
  // are allowed on standard output, where --json has to print them, which leaves standard error as
  // the real subject.
  ExpectNoSecrets(registered, extraSecrets_);
  EXPECT_TRUE(Contains(registered.err, "> POST /api/account_server/v2/clients HTTP/1.1\n"))
      << registered.err;
  EXPECT_TRUE(Contains(registered.err, "> Authorization: Bearer [redacted]\n")) << registered.err;
  // Removes the client from the shared server and checks that this worked.
  EXPECT_EQ(Run({"unregister", "--client-id", "cli-traced-client"}, authorization).exitCode, 0);
}

// Server values with control characters cannot forge lines or move the cursor.
TEST_F(CliAgainstServer, TextOutputEscapesControlCharacters) {
  const RunResult result = Run({"tenant", "--id", "t-odd"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Each control character appears as a backslash, an x and two hex digits, so the line feed in
  // the name cannot start a line that looks like another field. Bytes above 0x7F are kept, which
  // leaves UTF-8 text readable.
  EXPECT_EQ(result.out,
            "name: say \"hi\" \\ tab\\x09here\\x0Anext \\x01 caf\xC3\xA9 \xE2\x82\xAC\n"
            "parent_id: t-acme\n");
}

TEST_F(CliAgainstServer, DashReadsTheSecretFromStandardInput) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::vector<std::string> allowed;
  };
  // The inputs end in a line feed, in nothing, and in a carriage return with a line feed; all
  // three must give the same bare secret. The token row leaves its expected output empty, because
  // the issued token is not known in advance.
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
    // For the two reads this wrong token makes success depend on standard input. Had the variable
    // been used, the server would have answered 401.
    const Environment environment = {{"ASC_BASE_URL", url_}, {"ASC_ACCESS_TOKEN", "not-the-token"}};
    const RunResult result =
        TestSupport::Run(ASC_CLI_PATH, c.arguments, environment, {c.input, ""});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (!c.out.empty()) {
      EXPECT_EQ(result.out, c.out);
    }
    // The program was started directly in order to supply the input, so the check that Run would
    // make is made here.
    ExpectNoSecrets(result, c.allowed);
  }
  // No input is given, so the program meets the end of the file at once. That has to be a usage
  // error and not a request with an empty token.
  const RunResult empty =
      RunCli({"tenant", "--id", "t-acme", "--access-token-file", "-"}, {{"ASC_BASE_URL", url_}});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_TRUE(Contains(empty.err, "standard input is empty")) << empty.err;
}

// The answer of a request that succeeded is lost on a full disk: that is a failure.
TEST_F(CliAgainstServer, AResultThatCannotBeWrittenFails) {
  // The read itself succeeds, so the exit code can come only from the output. Run has no way to
  // redirect standard output, hence the direct start with the URL and token spelled out.
  const RunResult result =
      TestSupport::Run(ASC_CLI_PATH, {"tenant", "--id", "t-acme"},
                       {{"ASC_BASE_URL", url_}, {"ASC_ACCESS_TOKEN", kBearer}}, {"", "/dev/full"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.err, "cannot write to standard output: No space left on device"))
      << result.err;
}

// A TLS failure is an unavailable server; --ca-file, --cert and --key reach libhttp.
TEST(CliFailure, UntrustedTlsServerIsUnavailableUntilItsCaIsGiven) {
  const std::string cert = testing::TempDir() + "cli_test_tls_cert.pem";
  const std::string key = testing::TempDir() + "cli_test_tls_key.pem";
  // Makes a self-signed certificate. The client connects by address, so the address must be in
  // subjectAltName as an IP entry for the verification to match it. With -nodes the key is not
  // encrypted and no passphrase is asked for, which would block the test.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  // The command's own output is discarded, so this status is the only sign that it failed. Without
  // the files the server could not start and the later errors would be harder to explain.
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
  // A server of its own, since the suite's server speaks plain HTTP. It is a local object and
  // belongs to this test alone.
  TestSupport::ChildProcess server(
      ASC_SERVER_PATH,
      {"--port", "0", "--seed", ASC_SEED_PATH, "--quiet", "--tls-cert", cert, "--tls-key", key},
      testing::TempDir() + "cli_test_tls_server.log");
  const std::string prefix = "listening on ";
  ASSERT_EQ(server.FirstLine().rfind(prefix + "https://", 0), 0u) << server.FirstLine();
  const std::string url = server.FirstLine().substr(prefix.size());
  const Environment environment = {{"ASC_BASE_URL", url}, {"ASC_ACCESS_TOKEN", kBearer}};

  // Unverified without --ca-file: the hint asks for it; with a CA file that does not
  // hold the server's CA there is no hint.
  const std::string authority = url.substr(std::string("https://").size());
  const std::string otherCa = testing::TempDir() + "cli_test_tls_other_ca.pem";
  // A valid certificate that has nothing to do with the server. Only the certificate is needed as
  // a CA file, so its key goes to /dev/null.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other"
                         " -keyout /dev/null -out " +
                         otherCa + " >/dev/null 2>&1")
                            .c_str()),
            0);
  struct Case {
    std::vector<std::string> options;
    bool hinted;
  };
  // Both runs fail in verification, but the advice to give a CA file helps only a user who gave
  // none.
  for (const Case& c : {Case{{}, true}, Case{{"--ca-file", otherCa}, false}}) {
    SCOPED_TRACE(c.hinted ? "without --ca-file" : "with another CA");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult untrusted = RunCli(arguments, environment);
    EXPECT_EQ(untrusted.exitCode, 6) << untrusted.err;
    // Only the start is compared; the reason that follows comes from below the program and may
    // differ between machines.
    EXPECT_EQ(untrusted.err.rfind("account-server-client: TLS with " + authority + " failed: ", 0),
              0u)
        << untrusted.err;
    EXPECT_EQ(std::count(untrusted.err.begin(), untrusted.err.end(), '\n'), 1) << untrusted.err;
    EXPECT_EQ(Contains(untrusted.err, "; is --ca-file needed?\n"), c.hinted) << untrusted.err;
    arguments.push_back("--json");
    // The run is repeated for its JSON form. Both cases must report the same code, whatever the
    // wording of the reason.
    const Json::Value error = ParseJson(RunCli(arguments, environment).err)["error"];
    EXPECT_EQ(error["code"].asString(), "0x0310000C") << error;
  }

  // A self-signed certificate is its own issuer, so the same file works as the CA that verifies
  // the server. It is also passed with its key as the client's certificate, which exercises the
  // other two options in the same run.
  const RunResult trusted = RunCli(
      {"tenant", "--id", "t-acme", "--ca-file", cert, "--cert", cert, "--key", key}, environment);
  EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
  EXPECT_EQ(trusted.out, "name: Acme Corp\nparent_id: t-root\n");
}

TEST(CliFailure, UnreachableServerHasItsOwnExitCode) {
  // Port 9 (discard) has no listener on the loopback interface of a test machine.
  const RunResult result = RunCli(
      {"tenant", "--id", "t", "--connect-timeout", "5"},
      {{"ASC_BASE_URL", "http://127.0.0.1:9"}, {"ASC_ACCESS_TOKEN", "unreachable-token-2718"}});
  EXPECT_EQ(result.exitCode, 6);
  // The whole output is compared, so the token must not appear in it and no second line may
  // follow.
  EXPECT_EQ(result.err,
            "account-server-client: cannot connect to 127.0.0.1:9: connection refused; is the "
            "server running at 127.0.0.1:9?\n");
}

// An answer that is not HTTP, and one announcing a body beyond the limit.
TEST(CliFailure, AnswersThatCannotBeReadAreUnexpectedAnswers) {
  struct Case {
    std::string answer;
    std::string line;
    const char* code;
  };
  // The second answer announces 100000000 bytes but carries one. The expected message is about the
  // limit and not about a cut-off body, so the announced length has to be judged before the body
  // is read.
  const std::vector<Case> cases = {
      {"SSH-2.0-OpenSSH\r\n\r\n", "the answer for tenant t is not well-formed HTTP", "0x03100010"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n{",
       "the answer for tenant t is larger than the limit", "0x03100009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestSupport::RawServer server(TestSupport::WriteThenClose(c.answer));
    const Environment environment = {{"ASC_BASE_URL", server.BaseUrl()},
                                     {"ASC_ACCESS_TOKEN", "raw-token-1414"}};
    const RunResult result = RunCli({"tenant", "--id", "t"}, environment);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(result.err, "account-server-client: " + c.line + "\n");
    // A second run makes a new connection to the same server, so the server has to give its answer
    // more than once.
    const RunResult json = RunCli({"tenant", "--id", "t", "--json"}, environment);
    EXPECT_EQ(ParseJson(json.err)["error"]["code"].asString(), c.code) << json.err;
    EXPECT_FALSE(Contains(result.err + json.err, "raw-token-1414")) << json.err;
  }
}

// A retry after a 503 goes out on the kept-alive connection, which the server then
// drops with the request read: the token request is not sent a second time.
TEST(CliFailure, AConnectionClosedAfterTheRequestSaysTheRequestWasNotRepeated) {
  // Counts connections. The handler is kept by the server and may run on another thread, so the
  // counter is atomic, and the shared pointer keeps it alive as long as a copy of the handler
  // exists.
  auto served = std::make_shared<std::atomic<int>>(0);
  TestSupport::RawServer server([served](TestSupport::Peer& peer) {
    // fetch_add returns the value before the increment: 0 for the first connection, which is
    // served, and more for a later one, which is ended unread. The conditions are tried in order,
    // so the 503 is written only after a request has been read.
    if (served->fetch_add(1) > 0 || !peer.ReadRequest() ||
        !peer.Write(TestSupport::HttpResponse(503, "busy"))) {
      return;
    }
    // Waits for the retry on the same connection and then returns without an answer. Reading it
    // first is what makes this a request that was sent and possibly acted on, which is why it must
    // not be repeated.
    peer.ReadRequest();
  });
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  const RunResult result =
      RunCli({"token", "--client-id", "agent-1", "--retries", "1", "--retry-all"},
             {{"ASC_BASE_URL", "http://" + address}, {"ASC_CLIENT_SECRET", "raw-secret-1732"}});
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_EQ(result.err, "account-server-client: " + address +
                            " closed the connection after the request was sent, without an "
                            "answer; the request was not repeated\n");
  EXPECT_FALSE(Contains(result.err, "raw-secret-1732")) << result.err;
  // One request was answered with 503 and the other is its retry; sending the token request once
  // more would break the expected count.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(CliAgainstServer, RetriesByThePolicyAndLogsEachStep) {
  const std::string path = "/api/account_server/v2/tenants/t-acme";
  struct Case {
    const char* name;
    int status;
    std::vector<std::string> retryOptions;
    int exitCode;
    int requests;
  };
  // The fault hits one request only, so a retry meets a healthy server and ends in exit code 0.
  // The number of requests then tells whether a retry took place: 502 with --retries 2 needs two
  // of the three permitted attempts, while 503 stops after one unless --retry-all is given.
  const std::vector<Case> cases = {
      {"no retries", 502, {}, 6, 1},
      {"502 is retried by the built-in rule", 502, {"--retries", "2"}, 0, 2},
      {"503 is not retried by the built-in rule", 503, {"--retries", "2"}, 6, 1},
      {"503 with --retry-all", 503, {"--retries", "2", "--retry-all"}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Control().Delete("/_faults"));
    // The server counts for the whole suite and other tests read the same tenant, so the count
    // before the run is the base for the difference below.
    const int before = RequestCount(path);
    // For the second case the rule reads {"action": "status", "method": "GET", "count": 1,
    // "status": 502, "path_prefix": "/api/account_server/v2/tenants/t-acme"}. The prefix keeps the
    // single use of the fault for the request under test.
    AddFault(R"({"action": "status", "method": "GET", "count": 1, "status": )" +
             std::to_string(c.status) + R"(, "path_prefix": ")" + path + R"("})");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme", "--verbose"};
    arguments.insert(arguments.end(), c.retryOptions.begin(), c.retryOptions.end());
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(RequestCount(path) - before, c.requests);
    if (c.requests > 1) {
      // The library's log line of the retry, through liblogging to stderr.
      EXPECT_TRUE(Contains(result.err, "account_server_client")) << result.err;
      // After the failed attempt the output must hold the tenant once, exactly as in a run without
      // a fault.
      EXPECT_EQ(result.out, "name: Acme Corp\nparent_id: t-root\n");
    }
  }
}

}  // namespace
