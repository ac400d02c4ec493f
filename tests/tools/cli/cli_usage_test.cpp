// account-server-client's command line: the help of the program and of every
// sub-command, the version, and the mistakes and bad values refused before anything
// is sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Help is asked for in three spellings, `tenant --help`, `-h tenant` and `help tenant`, so the
// seven rows make twenty-one runs besides the program's own. A new sub-command is not covered
// until it gets a row here.
TEST(CliHelp, ProgramAndEverySubCommandHaveHelp) {
  const RunResult program = RunCli({"--help"});
  EXPECT_EQ(program.exitCode, 0);
  // Help that was asked for is a result, not an error, so it must go to standard output and leave
  // standard error empty.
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
    // The spaces on both sides keep a name from being found inside a longer word: "unregister"
    // does not satisfy the search for "register", nor does "--client-secret-file" satisfy the one
    // for "client-secret".
    EXPECT_THAT(program.out, HasSubstr(std::string(" ") + c.command + " "));
    for (const auto& arguments :
         {std::vector<std::string>{c.command, "--help"}, std::vector<std::string>{"-h", c.command},
          std::vector<std::string>{"help", c.command}}) {
      const RunResult help = RunCli(arguments);
      EXPECT_EQ(help.exitCode, 0) << help.err;
      // The sub-command must follow the program's name in the usage line, which shows that the
      // word after `-h` or `help` was taken into account.
      EXPECT_THAT(help.out, HasSubstr(std::string("Usage: account-server-client ") + c.command));
      EXPECT_THAT(help.out, HasSubstr(c.option));
      EXPECT_THAT(help.out, HasSubstr("Exit codes:"));
    }
  }
}

TEST(CliHelp, HelpSubCommandAndShortVersionOption) {
  const RunResult help = RunCli({"help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  // The whole text is compared, so the two ways of asking cannot drift apart, not even by a blank
  // line.
  EXPECT_EQ(help.out, RunCli({"--help"}).out);
  const RunResult version = RunCli({"-V"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, RunCli({"--version"}).out);
}

// Short flags go together as in any program: "-qV" is "-q -V".
TEST(CliHelp, ShortFlagsCombine) {
  struct Case {
    std::vector<std::string> combined;
    std::vector<std::string> apart;
  } const cases[] = {
      {{"-qV"}, {"--quiet", "--version"}},
      {{"tenant", "-qh"}, {"tenant", "--quiet", "--help"}},
      {{"-vh", "token"}, {"-v", "-h", "token"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combined[c.combined.size() - 1]);
    const RunResult combined = RunCli(c.combined);
    EXPECT_EQ(combined.exitCode, 0) << combined.err;
    EXPECT_FALSE(combined.out.empty());
    EXPECT_EQ(combined.out, RunCli(c.apart).out);
  }
}

TEST(CliHelp, VersionNamesTheProgramTheLibraryAndLibcurl) {
  const RunResult result = RunCli({"--version"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // One string is expected for both the program and the library, so the two lines have to change
  // together.
  const std::string version = ASC_PROJECT_VERSION;
  // A search by rfind from position 0 can match at index 0 or not at all, so this tests that the
  // output starts with the line; npos means that something else comes first.
  EXPECT_EQ(result.out.rfind("account-server-client " + version + "\n", 0), 0u) << result.out;
  // The newline in front pins the text to the start of a line, and the one behind rejects a longer
  // version, such as 1.2.30 where 1.2.3 is expected.
  EXPECT_THAT(result.out, HasSubstr("\nlibaccount_server_client " + version + "\n"));
  // The number after the slash is left open, as it depends on the libcurl in use.
  EXPECT_THAT(result.out, HasSubstr("\nlibcurl/"));
}

TEST(CliHelp, HelpListsEveryExitCode) {
  const RunResult result = RunCli({"--help"});
  // The two leading spaces and the number belong to the text searched for, so renumbering a code
  // or changing the layout of the list fails here.
  for (const char* line : {"  3  authentication", "  4  not found", "  5  conflict",
                           "  6  server unavailable", "  7  an answer that is not as expected"}) {
    EXPECT_THAT(result.out, HasSubstr(line));
  }
}

TEST(CliUsage, MistakesExitWithTwoAndSayWhy) {
  const std::string missing = testing::TempDir() + "cli_test_no_such_file";
  const std::string empty = WriteTempFile("empty_token", "");
  const Environment withUrlAndToken = {{"ASC_BASE_URL", "http://127.0.0.1:9"},
                                       {"ASC_ACCESS_TOKEN", "t"}};
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    const char* says;
  };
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
      {{"tenant", "--id", "t", "-vq"}, withUrlAndToken, "--verbose and --quiet exclude"},
      {{"tenant", "--id", "t", "-vx"}, withUrlAndToken, "unknown option -vx\n"},
      {{"tenant", "--id", "t", "-json"},
       withUrlAndToken,
       "unknown option -json (did you mean --json?)"},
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
    std::string joined;
    for (const std::string& word : c.arguments) joined += word + " ";
    SCOPED_TRACE(joined);
    const RunResult result = RunCli(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr(c.says));
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

// With --json anywhere among the options a usage error is one JSON document on standard
// error, as a failure is, wherever the parse stopped; a "--json" that is a value is not.
TEST(CliUsage, UsageErrorsAreJsonUnderJson) {
  const Environment withUrlAndToken = {{"ASC_BASE_URL", "http://127.0.0.1:9"},
                                       {"ASC_ACCESS_TOKEN", "t"}};
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    std::string message;
  } const cases[] = {
      {{"--json", "tenants"}, {}, "unknown sub-command 'tenants' (did you mean tenant?)"},
      {{"tenant", "--colour", "--json"}, withUrlAndToken, "unknown option --colour"},
      {{"tenant", "--json", "--id"}, withUrlAndToken, "option --id needs a value"},
      {{"tenant", "--id", "t", "--json"},
       {{"ASC_ACCESS_TOKEN", "t"}},
       "no base URL: give --base-url URL or set ASC_BASE_URL"},
      {{"tenant", "--json", "--id", "t", "--base-url", "ftp://h"},
       {{"ASC_ACCESS_TOKEN", "t"}},
       "--base-url: the URL must start with http:// or https://"},
      {{"--json=1", "tenant"}, {}, "option --json takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = RunCli(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    ASSERT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    const Json::Value error = ParseJson(result.err)["error"];
    EXPECT_EQ(error.getMemberNames(),
              (std::vector<std::string>{"code", "exit_code", "http_status", "message"}))
        << result.err;
    EXPECT_EQ(error["message"].asString(), c.message);
    EXPECT_TRUE(error["code"].isNull());
    EXPECT_TRUE(error["http_status"].isNull());
    EXPECT_EQ(error["exit_code"].asInt(), 2);
  }
  // The id "--json", and a --json after "--", ask for nothing.
  for (const auto& arguments : {std::vector<std::string>{"tenant", "--id", "--json"},
                                std::vector<std::string>{"tenant", "--", "--json"}}) {
    const RunResult text = RunCli(arguments, {{"ASC_ACCESS_TOKEN", "t"}});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_EQ(text.err.rfind("account-server-client: ", 0), 0u) << text.err;
    EXPECT_THAT(text.err, HasSubstr("\nTry 'account-server-client --help'.\n"));
  }
}

// Every value is checked before anything is sent: the base URL (option or variable),
// the proxy, the TLS files and the secrets.
TEST(CliUsage, BadInputIsRefusedBeforeSending) {
  // The directory itself serves as a path that exists but cannot be read as a file.
  const std::string directory = testing::TempDir();
  const std::string missing = directory + "cli_test_no_such_file";
  // The first line feed stands between two words, so dropping one at the end of the file would not
  // make this token acceptable.
  const std::string twoLines = WriteTempFile("two_line_token", "first\nsecond\n");
  // The length is passed because the constructor for a plain C string would stop at the NUL and
  // leave "a". The escape ends before the b, which is no octal digit, so the three bytes are a,
  // NUL and b.
  const std::string withNul = WriteTempFile("nul_token", std::string("a\0b", 3));
  // The content is no certificate. The last run of this test needs just a file that exists and can
  // be read.
  const std::string caFile = WriteTempFile("ca.pem", "not used: nothing is sent");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    // This is a std::string, not a pointer, because the row for the missing CA file builds its
    // text from the path; a pointer into that temporary would dangle.
    std::string says;
  };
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
    // This part is correct by itself, so what the row adds is the one mistake in the call.
    std::vector<std::string> arguments = {"tenant", "--id", "t"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Environment environment = c.environment;
    // emplace leaves a name alone that the row has already set, so the bad ASC_BASE_URL or
    // ASC_ACCESS_TOKEN of a row survives; assigning here would replace it with the good value and
    // the row would test nothing. Where the row gives --base-url, the variable holds a good URL,
    // so the refusal must come from the option.
    environment.emplace("ASC_BASE_URL", "http://127.0.0.1:9");
    environment.emplace("ASC_ACCESS_TOKEN", "t");
    const RunResult result = RunCli(arguments, environment);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.says));
    // Two rows carry `u:pw@` in a URL, one for the server and one for the proxy, and the password
    // must not reach the terminal or a log through the message.
    EXPECT_THAT(result.err, Not(HasSubstr("pw@"))) << "a refused URL is not repeated";
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  // The TLS files of a good invocation pass the checks.
  const RunResult checked =
      RunCli({"tenant", "--id", "t", "--ca-file", caFile, "--connect-timeout", "5"},
             {{"ASC_BASE_URL", "http://127.0.0.1:9"}, {"ASC_ACCESS_TOKEN", "t"}});
  // The exact code is left open because it depends on what happens at that address; what counts is
  // that the call was not refused as a mistake.
  EXPECT_NE(checked.exitCode, 2) << checked.err;
}

// The counterpart of the refusals above: a scheme in capitals, a slash at the end, a path prefix
// and an IPv6 address in brackets must get through, so a stricter check of URLs fails here.
TEST(CliUsage, GoodUrlsPassTheChecks) {
  for (const char* url : {"http://127.0.0.1:9", "HTTP://127.0.0.1:9/", "http://127.0.0.1:9/prefix",
                          "http://[::1]:9", "https://[::1]:9/"}) {
    SCOPED_TRACE(url);
    const RunResult result = RunCli({"tenant", "--id", "t", "--connect-timeout", "5", "--quiet"},
                                    {{"ASC_BASE_URL", url}, {"ASC_ACCESS_TOKEN", "t"}});
    EXPECT_NE(result.exitCode, 2) << result.err;
    // Text that sends the user to --help would point to a mistake in the call, even under another
    // exit code.
    EXPECT_THAT(result.err, Not(HasSubstr("--help")));
  }
}

}  // namespace
}  // namespace CliTest
