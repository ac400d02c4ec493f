// What the tests of account-server-client share: the seed's secrets, small helpers,
// the program run with no server, and the fixture that runs it against the local
// account server and checks that no secret it knows leaked.
#ifndef TESTS_TOOLS_CLI_CLI_FIXTURE_H
#define TESTS_TOOLS_CLI_CLI_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace CliTest {

using TestSupport::RunResult;
using Environment = std::map<std::string, std::string>;

// Values of the seed file.
inline const std::string kBearer = "cli-seed-bearer-5Zq8w";
inline const std::string kAgentSecret = "cli-seed-secret-Kx71p";
inline const std::string kServiceSecret = "cli-seed-secret-Q2m0z";

// HasSubstr(part) for a case that expects part in the text, its negation for one that
// does not.
::testing::Matcher<const std::string&> HasSubstrIf(bool expected, const std::string& part);

std::string WriteTempFile(const std::string& name, const std::string& content);

Json::Value ParseJson(const std::string& text);

// Runs the program with no server at all.
RunResult RunCli(const std::vector<std::string>& arguments, const Environment& environment = {});

// One local account server (seeded, faults enabled) for the whole suite; each test
// starts without faults.
class CliAgainstServer : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // POST /_faults and DELETE /_faults of the server's control interface.
  static void AddFault(const std::string& json);
  static bool ClearFaults();
  // How often the server received path (from GET /_stats).
  static int RequestCount(const std::string& path);

  // Runs the program against the server with the seed's bearer token in the
  // environment, and checks that none of the secrets it knows leaked, except the
  // ones the command was asked to print.
  RunResult Run(const std::vector<std::string>& arguments, Environment environment = {},
                const std::vector<std::string>& allowedOnStdout = {});

  void ExpectNoSecrets(const RunResult& result, const std::vector<std::string>& allowed);

  std::vector<std::string> extraSecrets_;  // issued during a test
  static std::unique_ptr<TestSupport::ChildProcess> server_;
  static std::string url_;
};

}  // namespace CliTest

#endif  // TESTS_TOOLS_CLI_CLI_FIXTURE_H
