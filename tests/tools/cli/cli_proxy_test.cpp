// Proxies of account-server-client: the one the environment names for the base URL
// (http_proxy, https_proxy, ALL_PROXY, no_proxy, as curl reads them), --proxy over it,
// --noproxy, and the proxy's credentials from the environment or a file, never shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/raw_server.h"

namespace CliTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::JsonResponse;
using TestSupport::RawServer;
using TestSupport::Respond;
using TestSupport::SeenRequest;

class CliProxy : public CliAgainstServer {
 protected:
  // The proxy answers itself, so a proxied read is told from a direct one by its name.
  RawServer proxy_{Respond([](const SeenRequest&) {
    return JsonResponse(200, R"({"name":"Proxied","parent_id":"p"})");
  })};

  std::string ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(proxy_.Port()); }

  std::vector<std::string> Tenant(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"tenant", "--id", "t-acme"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
};

TEST_F(CliProxy, TheEnvironmentsProxyIsChosenForTheBaseUrlAsCurlChoosesIt) {
  struct Case {
    const char* what;
    Environment environment;
    std::vector<std::string> options;
    bool proxied;
  };
  const std::string proxy = ProxyUrl();
  const std::string nobody = "http://127.0.0.1:1";
  const std::vector<Case> cases = {
      {"http_proxy", {{"http_proxy", proxy}}, {}, true},
      {"ALL_PROXY for any scheme", {{"ALL_PROXY", proxy}}, {}, true},
      {"all_proxy behind http_proxy", {{"http_proxy", proxy}, {"all_proxy", nobody}}, {}, true},
      {"HTTP_PROXY is not read", {{"HTTP_PROXY", proxy}}, {}, false},
      {"https_proxy is for https", {{"https_proxy", proxy}, {"HTTPS_PROXY", proxy}}, {}, false},
      {"no_proxy names the host",
       {{"http_proxy", proxy}, {"no_proxy", "example.test,127.0.0.1"}},
       {},
       false},
      {"NO_PROXY as a network", {{"http_proxy", proxy}, {"NO_PROXY", "127.0.0.0/8"}}, {}, false},
      {"no_proxy *", {{"http_proxy", proxy}, {"no_proxy", "*"}}, {}, false},
      {"no_proxy for another port", {{"http_proxy", proxy}, {"no_proxy", "127.0.0.1:1"}}, {}, true},
      {"no_proxy for other hosts",
       {{"http_proxy", proxy}, {"no_proxy", ".127.0.0.1.example"}},
       {},
       true},
      {"--noproxy", {{"http_proxy", proxy}}, {"--noproxy"}, false},
      {"--proxy beats the environment", {{"http_proxy", nobody}}, {"--proxy", proxy}, true},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = Run(Tenant(c.options), c.environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              c.proxied ? "name: Proxied\nparent_id: p\n" : "name: Acme Corp\nparent_id: t-root\n");
    if (c.proxied) ++seen;
    ASSERT_EQ(proxy_.Requests().size(), seen);
    if (c.proxied) {
      EXPECT_EQ(proxy_.Requests().back().RequestLine(),
                "GET " + url_ + "/api/account_server/v2/tenants/t-acme HTTP/1.1");
    }
  }
}

// Credentials come from the proxy variable's URL, from ASC_PROXY_USER or from
// --proxy-user-file (the last beats the others), and show nowhere, --verbose included.
TEST_F(CliProxy, CredentialsComeFromTheEnvironmentOrAFileAndAreNeverShown) {
  const std::string file = WriteTempFile("proxy_user", "file-user:from-file\n");
  const std::string hostPort = "127.0.0.1:" + std::to_string(proxy_.Port());
  struct Case {
    const char* what;
    Environment environment;
    std::vector<std::string> options;
    std::string basic;  // Base64 of user:password
  };
  const std::vector<Case> cases = {
      {"in http_proxy, percent-encoded",
       {{"http_proxy", "http://u%40x:p%3Aw@" + hostPort}},
       {},
       "dUB4OnA6dw=="},  // u@x:p:w
      {"ASC_PROXY_USER",
       {{"http_proxy", "http://" + hostPort}, {"ASC_PROXY_USER", "agent:s3cr3t pass"}},
       {},
       "YWdlbnQ6czNjcjN0IHBhc3M="},  // agent:s3cr3t pass
      {"--proxy-user-file over ASC_PROXY_USER, with --proxy",
       {{"ASC_PROXY_USER", "agent:s3cr3t pass"}},
       {"--proxy", "http://" + hostPort, "--proxy-user-file", file},
       "ZmlsZS11c2VyOmZyb20tZmlsZQ=="},  // file-user:from-file
  };
  extraSecrets_ = {"p%3Aw", "p:w", "s3cr3t", "from-file"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = c.options;
    options.push_back("--verbose");
    const size_t before = proxy_.Requests().size();
    const RunResult result = Run(Tenant(options), c.environment);  // Run looks for the secrets
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(proxy_.Requests().size(), before + 1);
    EXPECT_EQ(proxy_.Requests().back().Header("Proxy-Authorization"), "Basic " + c.basic);
    EXPECT_THAT(result.err, HasSubstr("> Proxy-Authorization: Basic [redacted]"));
    EXPECT_THAT(result.err, Not(HasSubstr(c.basic)));
  }
}

TEST_F(CliProxy, AFailureNamesTheEnvironmentsProxyWithoutItsCredentials) {
  const RunResult result = Run(Tenant(), {{"http_proxy", "http://user:pw-9x@127.0.0.1:1"}});
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_EQ(result.err,
            "account-server-client: cannot connect to the proxy 127.0.0.1:1: connection refused; "
            "is the proxy running at 127.0.0.1:1?\n");
}

TEST_F(CliProxy, UnusableProxySettingsAreUsageErrors) {
  struct Case {
    Environment environment;
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, {"--proxy", ProxyUrl(), "--noproxy"}, "--proxy and --noproxy exclude each other"},
      {{{"http_proxy", "http://127.0.0.1:1 x"}}, {}, "holds a space or a control character"},
      {{{"http_proxy", ProxyUrl()}, {"ASC_PROXY_USER", "u:line\nbreak"}},
       {},
       "ASC_PROXY_USER: the secret holds a line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = Run(Tenant(c.options), c.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_THAT(result.err, Not(HasSubstr("127.0.0.1:1 x")));
  }
  EXPECT_TRUE(proxy_.Requests().empty());
}

}  // namespace
}  // namespace CliTest
