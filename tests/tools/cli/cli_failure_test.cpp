// Each failure of account-server-client as one line with its exit code, its hint,
// its --verbose chain and its --json document: answers of the local account server
// and scripted faults, TLS trust, unreachable servers and unreadable answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/raw_server.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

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
    // One newline in all means the document is not spread over lines. The assertion ends the test
    // before other output is handed to ParseJson.
    ASSERT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    const Json::Value error = ParseJson(result.err)["error"];
    // jsoncpp returns the member names in sorted order, so the expected lists are alphabetical,
    // and a member too many fails as well as a missing one.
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
      // The chain runs from the outer record to its cause. The top-level code above equals the
      // cause's, 0x0295002E, not the outer 0x00040011. The size is asserted before the entries are
      // indexed.
      ASSERT_EQ(error["chain"].size(), 2u) << result.err;
      EXPECT_EQ(error["chain"][0]["code"].asString(), "0x00040011");
      EXPECT_EQ(error["chain"][1]["code"].asString(), "0x0295002E");
      EXPECT_THAT(error["chain"][1]["message"].asString(), HasSubstr("response: 404"));
    }
  }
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
       "the token endpoint refused the scope bogus.scope (HTTP 400)",
       "0x0295002C",
       400,
       {"error 0x0295002C: Invalid scope: bogus.scope", "caused by 0x02950002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string reported = "account-server-client: " + c.line + "\n";
    for (const char* shape : {"default", "--verbose", "--json"}) {
      SCOPED_TRACE(shape);
      ASSERT_TRUE(ClearFaults());
      if (c.fault != nullptr) AddFault(c.fault);
      std::vector<std::string> arguments = c.arguments;
      if (std::string(shape) != "default") arguments.push_back(shape);
      const RunResult result = Run(arguments, c.environment);
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      EXPECT_TRUE(result.out.empty()) << result.out;
      ASSERT_FALSE(result.err.empty());
      EXPECT_EQ(result.err.back(), '\n') << "the last line is not ended:\n" << result.err;
      if (std::string(shape) == "default") {
        EXPECT_EQ(result.err, reported);
      } else if (std::string(shape) == "--verbose") {
        const size_t line = result.err.find("\n" + reported + "error 0x");
        ASSERT_NE(line, std::string::npos) << "no line with the chain after it:\n" << result.err;
        const std::string chain = result.err.substr(line);
        for (const std::string& part : c.chain) EXPECT_THAT(chain, HasSubstr(part));
      } else {
        const Json::Value error = ParseJson(result.err)["error"];
        EXPECT_EQ(error["message"].asString(), c.line) << result.err;
        EXPECT_EQ(error["code"].asString(), c.code) << result.err;
        EXPECT_EQ(error["exit_code"].asInt(), c.exitCode) << result.err;
        if (c.status == 0) {
          EXPECT_TRUE(error["http_status"].isNull()) << result.err;
        } else {
          EXPECT_EQ(error["http_status"].asInt(), c.status) << result.err;
        }
      }
      for (const char* secret : {"wrong-token-3141", "wrong-secret-1618"}) {
        EXPECT_THAT(result.err, Not(HasSubstr(secret)));
      }
      EXPECT_THAT(result.err, Not(HasSubstr("could not be read")));
    }
  }
}

// A hint ends the line where the chain shows a likely mistake of the caller's, and
// only there.
TEST_F(CliAgainstServer, HintsEndTheLineWhereTheyHelp) {
  // One address for two rows: as the base URL it must be reported as the server, behind --proxy as
  // the proxy.
  const std::string refused = "127.0.0.1:" + std::to_string(TestSupport::RefusingPort());
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    int exitCode;
    std::string line;
  };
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
    const RunResult result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // The whole of standard error is compared, so a hint where none belongs fails like a missing
    // one.
    EXPECT_EQ(result.err, "account-server-client: " + c.line + "\n");
  }
}

// A TLS failure is an unavailable server; --ca-file, --cert and --key reach libhttp.
TEST(CliFailure, UntrustedTlsServerIsUnavailableUntilItsCaIsGiven) {
  const std::string cert = testing::TempDir() + "cli_test_tls_cert.pem";
  const std::string key = testing::TempDir() + "cli_test_tls_key.pem";
  // The certificate is self-signed and thus its own CA, which is why the same file can be given to
  // --ca-file below. It carries the address as subjectAltName because the client connects by IP,
  // and -nodes leaves the key without a pass phrase.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
  // With port 0 the real port is known only from the first line of output.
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
  // A certificate file that has nothing to do with the server's, so that the failure is one of
  // trust and not of loading the file. Its key is not needed and goes to /dev/null.
  const std::string otherCa = testing::TempDir() + "cli_test_tls_other_ca.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other"
                         " -keyout /dev/null -out " +
                         otherCa + " >/dev/null 2>&1")
                            .c_str()),
            0);
  struct Case {
    std::vector<std::string> options;
    bool hinted;
  };
  for (const Case& c : {Case{{}, true}, Case{{"--ca-file", otherCa}, false}}) {
    SCOPED_TRACE(c.hinted ? "without --ca-file" : "with another CA");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult untrusted = RunCli(arguments, environment);
    EXPECT_EQ(untrusted.exitCode, 6) << untrusted.err;
    EXPECT_EQ(untrusted.err.rfind("account-server-client: TLS with " + authority + " failed: ", 0),
              0u)
        << untrusted.err;
    EXPECT_EQ(std::count(untrusted.err.begin(), untrusted.err.end(), '\n'), 1) << untrusted.err;
    EXPECT_THAT(untrusted.err, HasSubstrIf(c.hinted, "; is --ca-file needed?\n")) << untrusted.err;
    // The same arguments again as JSON: the code is 0x0310000C with or without the hint.
    arguments.push_back("--json");
    const Json::Value error = ParseJson(RunCli(arguments, environment).err)["error"];
    EXPECT_EQ(error["code"].asString(), "0x0310000C") << error;
  }

  // Server and environment are unchanged, so the added options alone turn the failure into a
  // success. --cert and --key take the server's own pair, as any certificate with its matching key
  // will do.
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
  // The exact text also rules out that the token from the environment is printed.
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
  // The first answer ends in a blank line but has no HTTP status line. The second announces
  // 100000000 bytes and sends one, so the client must judge by Content-Length: waiting for the
  // body would meet the closed connection instead.
  const std::vector<Case> cases = {
      {"SSH-2.0-OpenSSH\r\n\r\n", "the answer for tenant t is not well-formed HTTP", "0x03100010"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n{",
       "the answer for tenant t is larger than the limit", "0x03100009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new server for each row, living to the end of the pass; its script runs anew on each
    // connection, so both runs below get the same bytes.
    TestSupport::RawServer server(TestSupport::WriteThenClose(c.answer));
    const Environment environment = {{"ASC_BASE_URL", server.BaseUrl()},
                                     {"ASC_ACCESS_TOKEN", "raw-token-1414"}};
    const RunResult result = RunCli({"tenant", "--id", "t"}, environment);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(result.err, "account-server-client: " + c.line + "\n");
    const RunResult json = RunCli({"tenant", "--id", "t", "--json"}, environment);
    EXPECT_EQ(ParseJson(json.err)["error"]["code"].asString(), c.code) << json.err;
    EXPECT_THAT(result.err + json.err, Not(HasSubstr("raw-token-1414"))) << json.err;
  }
}

// A retry after a 503 goes out on the kept-alive connection, which the server then
// drops with the request read: the token request is not sent a second time.
TEST(CliFailure, AConnectionClosedAfterTheRequestSaysTheRequestWasNotRepeated) {
  // Counts connections, not requests. The script is held in a std::function and runs on a thread
  // per connection, so the count is shared by pointer and atomic.
  auto served = std::make_shared<std::atomic<int>>(0);
  TestSupport::RawServer server([served](TestSupport::Peer& peer) {
    // fetch_add returns the old value: 0 lets the first connection go on, while a later one gets 1
    // or more and is closed unread. The order of the || terms matters, since the answer may be
    // written only after the request was read.
    if (served->fetch_add(1) > 0 || !peer.ReadRequest() ||
        !peer.Write(TestSupport::HttpResponse(503, "busy"))) {
      return;
    }
    // Takes the retry off the kept-alive connection and returns without an answer, which closes
    // it. The client has then sent a whole request and seen no byte of a reply.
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
  EXPECT_THAT(result.err, Not(HasSubstr("raw-secret-1732")));
  // The request answered with 503 and its retry, both read on the first connection, as later ones
  // are closed before reading.
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace CliTest
