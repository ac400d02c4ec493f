// The shared helpers and the fixture of the command-line tests; the server's control
// interface is reached with cpp-httplib.
#include "cli_fixture.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the command-line program as a child process and, for the server suite, keeps one local
// account server alive across the tests. SetUpTestSuite starts that server and takes its address
// from the first line it prints, and the control calls and Run work from that address. SetUp
// deletes the scripted faults, so a rule left by one test does not reach the next. Run supplies
// the address and bearer token where the caller gave none, then checks the output for secrets.
httplib::Client Control(const std::string& url) { return httplib::Client(url); }

}  // namespace

std::unique_ptr<TestSupport::ChildProcess> CliAgainstServer::server_;
std::string CliAgainstServer::url_;

::testing::Matcher<const std::string&> HasSubstrIf(bool expected, const std::string& part) {
  if (expected) return HasSubstr(part);
  return Not(HasSubstr(part));
}

std::string WriteTempFile(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "cli_test_" + name;
  // The stream is a temporary, so the file is closed before the path is returned and a child can
  // read all of it. Binary mode keeps line breaks as given.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

Json::Value ParseJson(const std::string& text) {
  Json::Value root;
  std::string errors;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
      << errors << " in: " << text;
  return root;
}

RunResult RunCli(const std::vector<std::string>& arguments, const Environment& environment) {
  return TestSupport::Run(ASC_CLI_PATH, arguments, environment);
}

void CliAgainstServer::SetUpTestSuite() {
  server_ = std::make_unique<TestSupport::ChildProcess>(
      ASC_SERVER_PATH,
      std::vector<std::string>{"--port", "0", "--seed", ASC_SEED_PATH, "--enable-faults"},
      testing::TempDir() + "cli_test_server.log");
  const std::string prefix = "listening on ";
  const std::string line = server_->FirstLine();
  // rfind from position 0 can match only at the start, so this is a prefix test. On failure url_
  // stays empty, which SetUp reports for each test.
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << "server said: " << line;
  url_ = line.substr(prefix.size());
}

void CliAgainstServer::TearDownTestSuite() {
  if (server_) {
    EXPECT_EQ(server_->StopWith(SIGTERM), 0);
  }
  server_.reset();
}

void CliAgainstServer::SetUp() {
  ASSERT_TRUE(server_ && !url_.empty()) << "the local server did not start";
  ASSERT_TRUE(ClearFaults());
}

void CliAgainstServer::AddFault(const std::string& json) {
  auto reply = Control(url_).Post("/_faults", json, "application/json");
  ASSERT_TRUE(reply) << "no answer to POST /_faults";
  ASSERT_LT(reply->status, 300) << reply->body;
}

bool CliAgainstServer::ClearFaults() { return static_cast<bool>(Control(url_).Delete("/_faults")); }

int CliAgainstServer::RequestCount(const std::string& path) {
  auto reply = Control(url_).Get("/_stats");
  if (!reply) return -1;
  // A path without an entry gives a null value, which asInt turns into 0; -1 is left to mean that
  // no answer came.
  return ParseJson(reply->body)["paths"][path].asInt();
}

RunResult CliAgainstServer::Run(const std::vector<std::string>& arguments, Environment environment,
                                const std::vector<std::string>& allowedOnStdout) {
  // emplace does not replace an existing key, so a test can pass its own URL or token.
  environment.emplace("ASC_BASE_URL", url_);
  environment.emplace("ASC_ACCESS_TOKEN", kBearer);
  RunResult result = TestSupport::Run(ASC_CLI_PATH, arguments, environment);
  ExpectNoSecrets(result, allowedOnStdout);
  return result;
}

void CliAgainstServer::ExpectNoSecrets(const RunResult& result,
                                       const std::vector<std::string>& allowed) {
  std::vector<std::string> secrets = {kBearer, kAgentSecret, kServiceSecret};
  secrets.insert(secrets.end(), extraSecrets_.begin(), extraSecrets_.end());
  for (const std::string& secret : secrets) {
    EXPECT_THAT(result.err, Not(HasSubstr(secret))) << "a secret on stderr:\n" << result.err;
    const bool mayPrint = std::find(allowed.begin(), allowed.end(), secret) != allowed.end();
    if (!mayPrint) {
      EXPECT_THAT(result.out, Not(HasSubstr(secret))) << "on stdout:\n" << result.out;
    }
  }
}

}  // namespace CliTest
