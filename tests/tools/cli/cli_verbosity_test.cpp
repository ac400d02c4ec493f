// What standard error holds by --verbose and --quiet: the library's lines, the
// chain and the wire trace without secrets or bodies, and the retries logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// By default a failure is one line; --verbose adds the chain, the library's lines and
// the exchange; --quiet keeps the line alone; ASC_LOG_LEVEL and ASC_HTTP_TRACE set by
// the user are kept unless --quiet is given.
TEST_F(CliAgainstServer, VerboseAndQuietChooseWhatStandardErrorHolds) {
  // The three flags are separate because the settings are: ASC_LOG_LEVEL brings the library's
  // lines alone and ASC_HTTP_TRACE the trace alone, while --verbose brings both and the chain.
  struct Case {
    const char* name;
    std::vector<std::string> options;
    Environment environment;
    bool libraryLines;
    bool chain;
    bool trace;
  };
  const Environment userTrace = {{"ASC_HTTP_TRACE", "1"}};
  // The last two rows repeat the user's settings of the two rows before them and add --quiet, so
  // the difference in what is expected comes from that option.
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
    // A fault left over from the row before would change how many requests fail, so the row stops
    // if the faults cannot be cleared.
    ASSERT_TRUE(ClearFaults());
    // `--retries 1` allows two requests, the first try and one more, and a count of 2 drops both.
    // With a count of 1 the second could succeed, and neither the failure nor "Reattempts are
    // over" would appear.
    AddFault(R"({"action": "drop", "count": 2})");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme", "--retries", "1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(arguments, c.environment);
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_THAT(result.err, HasSubstrIf(c.libraryLines, "account_server_client 2 "));
    EXPECT_THAT(result.err, HasSubstrIf(c.libraryLines, "Reattempts are over"));
    EXPECT_THAT(result.err, HasSubstrIf(c.chain, "caused by 0x0310000D"));
    // The newline in front demands that the request line starts a line of its own, after at least
    // one other line.
    EXPECT_THAT(result.err,
                HasSubstrIf(c.trace, "\n> GET /api/account_server/v2/tenants/t-acme HTTP/1.1\n"));
    if (!c.libraryLines && !c.chain && !c.trace) {
      // Equality shows that nothing else was printed, although two requests failed on the way.
      EXPECT_EQ(result.err, line);
    } else {
      // A newline is put before the text so that the message is also found when it is the very
      // first line; without it, the search for a whole line would miss that case.
      EXPECT_THAT("\n" + result.err, HasSubstr("\n" + line)) << result.err;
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
  // The lines are looked for one by one, so their order is not checked. They end in a bare
  // newline, so a trace that kept the carriage return of the HTTP line would not match.
  for (const std::string& line :
       {std::string("> GET /api/account_server/v2/tenants/t-acme HTTP/1.1\n"), host,
        std::string("> Authorization: Bearer [redacted]\n"), std::string("< HTTP/1.1 200 OK\n"),
        std::string("< Content-Type: application/json\n")}) {
    EXPECT_THAT(tenant.err, HasSubstr(line)) << "no " << line << "in:\n" << tenant.err;
  }
  // curl -v marks its own remarks about the connection with an asterisk, and at least one such
  // line is expected.
  EXPECT_THAT("\n" + tenant.err, HasSubstr("\n* ")) << tenant.err;
  // The name is part of the answer and is rightly printed on standard output, so its presence on
  // standard error would mean that the body was traced.
  EXPECT_THAT(tenant.err, Not(HasSubstr("Acme Corp"))) << "an answer body:\n" << tenant.err;

  const RunResult token = Run({"token", "--client-id", "agent-1", "--verbose"},
                              {{"ASC_CLIENT_SECRET", kAgentSecret}}, {});
  // The test ends here on failure, because the checks below need the token that was printed.
  ASSERT_EQ(token.exitCode, 0) << token.err;
  EXPECT_THAT(token.err, HasSubstr("> POST /idp/token HTTP/1.1\n"));
  EXPECT_THAT(token.err, HasSubstr("< HTTP/1.1 200 OK\n"));
  // grant_type is a field of the form sent and access_token one of the JSON answer, so finding
  // either name would give away a traced body even if the values were masked.
  EXPECT_THAT(token.err, Not(HasSubstr("grant_type"))) << "the token form:\n" << token.err;
  EXPECT_THAT(token.err, Not(HasSubstr("access_token"))) << "the answer:\n" << token.err;
  // The last character is the newline after the token. It is cut off because a search that
  // included it would miss a token standing in the middle of a line.
  EXPECT_THAT(token.err, Not(HasSubstr(token.out.substr(0, token.out.size() - 1))));

  const Environment authorization = {{"ASC_AUTHORIZATION", "Bearer " + kBearer}};
  const RunResult registered = Run({"register", "--client-id", "cli-traced-client", "--tenant-id",
                                    "t-acme", "--json", "--verbose"},
                                   authorization);
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  const Json::Value credentials = ParseJson(registered.out);
  // The registration creates these two values, so they are known only once its output is parsed,
  // and they have to be stored before ExpectNoSecrets can look for them.
  extraSecrets_ = {credentials["client_secret"].asString(),
                   credentials["registration_access_token"].asString()};
  ExpectNoSecrets(registered, extraSecrets_);
  EXPECT_THAT(registered.err, HasSubstr("> POST /api/account_server/v2/clients HTTP/1.1\n"));
  EXPECT_THAT(registered.err, HasSubstr("> Authorization: Bearer [redacted]\n"));
  // The client is removed again so that the server is not left with it, which also shows that the
  // same authorization serves for both commands.
  EXPECT_EQ(Run({"unregister", "--client-id", "cli-traced-client"}, authorization).exitCode, 0);
}

// The fault spoils a single request, so a retry gets the real answer. With 502 and `--retries 2`
// the first request fails and the second succeeds: two requests, exit code 0, and the third is not
// needed. With 503 the client gives up after one request and exits with 6, unless --retry-all is
// given.
TEST_F(CliAgainstServer, RetriesByThePolicyAndLogsEachStep) {
  const std::string path = "/api/account_server/v2/tenants/t-acme";
  struct Case {
    const char* name;
    int status;
    std::vector<std::string> retryOptions;
    int exitCode;
    int requests;
  };
  const std::vector<Case> cases = {
      {"no retries", 502, {}, 6, 1},
      {"502 is retried by the built-in rule", 502, {"--retries", "2"}, 0, 2},
      {"503 is not retried by the built-in rule", 503, {"--retries", "2"}, 6, 1},
      {"503 with --retry-all", 503, {"--retries", "2", "--retry-all"}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ClearFaults());
    // Taken after the faults are cleared and just before the run, so that the difference counts
    // this row's requests whatever earlier rows added: 3 before and 5 after make 2.
    const int before = RequestCount(path);
    // The pieces join into one JSON object, with the status as a bare number and the path inside
    // the quotes that the raw strings supply. The path can go in unescaped because it holds no
    // quote or backslash.
    AddFault(R"({"action": "status", "method": "GET", "count": 1, "status": )" +
             std::to_string(c.status) + R"(, "path_prefix": ")" + path + R"("})");
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme", "--verbose"};
    arguments.insert(arguments.end(), c.retryOptions.begin(), c.retryOptions.end());
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(RequestCount(path) - before, c.requests);
    if (c.requests > 1) {
      // The library's log line of the retry, through liblogging to stderr.
      EXPECT_THAT(result.err, HasSubstr("account_server_client"));
      EXPECT_EQ(result.out, "name: Acme Corp\nparent_id: t-root\n");
    }
  }
}

}  // namespace
}  // namespace CliTest
