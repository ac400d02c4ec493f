// Reading the shared request options.
#include "request_options.h"

#include <cerrno>
#include <cstdlib>

#include "account_server/version.h"
#include "input_checks.h"
#include "proxy_choice.h"
#include "secret_source.h"

namespace Cli {
namespace {

// Turns parsed command-line options into the library's HTTP settings, retry policy and base URL,
// and throws UsageError on a value it refuses. Numbers pass through ReadCount, which yields 0 for
// an absent option; file options go through ReadFileOption and URLs through CheckHttpUrl. The
// readers share no state, so they can be called in any order.
constexpr uint32_t kMostRetries = 100;
constexpr uint32_t kMostSeconds = 86400;

// The file named by option, checked; "" when the option was not given.
std::string ReadFileOption(const Invocation& invocation, const std::string& option) {
  if (!invocation.Has(option)) return std::string();
  const std::string path = invocation.Get(option);
  CheckReadableFile(option, path);
  return path;
}

}  // namespace

uint32_t ReadCount(const Invocation& invocation, const std::string& option, uint32_t limit) {
  const std::string text = invocation.Get(option, "0");
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  const bool digitsOnly =
      !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  // strtoull alone would skip leading spaces and take a sign, so the digit test refuses " 5" and
  // "+5", as well as an option given as "". A number too long for the type passes that test but
  // sets errno, which is why errno is cleared before the call.
  if (!digitsOnly || errno != 0 || *end != '\0' || value > limit) {
    throw UsageError(option + " takes a whole number from 0 to " + std::to_string(limit) +
                     ", not '" + text + "'");
  }
  return static_cast<uint32_t>(value);
}

Http::Client::Settings ReadHttpSettings(const Invocation& invocation) {
  Http::Client::Settings settings;
  settings.caFile = ReadFileOption(invocation, "--ca-file");
  settings.clientCertFile = ReadFileOption(invocation, "--cert");
  settings.clientKeyFile = ReadFileOption(invocation, "--key");
  settings.allowInsecureTls = invocation.Has("--insecure");
  if (invocation.Has("--proxy")) CheckHttpUrl("--proxy", invocation.Get("--proxy"));
  settings.userAgent = ReadUserAgent(invocation);
  settings.requestTimeoutSeconds =
      static_cast<int32_t>(ReadCount(invocation, "--timeout", kMostSeconds));
  settings.connectTimeoutSeconds =
      static_cast<int32_t>(ReadCount(invocation, "--connect-timeout", kMostSeconds));
  settings.proxy = ChooseProxy(invocation, ReadBaseUrl(invocation));
  return settings;
}

Common::Retry ReadRetry(const Invocation& invocation) {
  Common::Retry retry;
  const uint32_t retries = ReadCount(invocation, "--retries", kMostRetries);
  retry.enabled = retries > 0;
  // attempts counts the first try as well: --retries 3 gives 4, and no option gives 1 with
  // retrying disabled.
  retry.attempts = static_cast<int32_t>(retries) + 1;
  retry.delaySeconds = ReadCount(invocation, "--retry-delay", kMostSeconds);
  // This replaces only the test of which errors to retry; without --retries above 0 the policy
  // stays disabled.
  if (invocation.Has("--retry-all")) {
    retry.shouldRetry = [](const Common::Error&) { return true; };
  }
  return retry;
}

std::string ReadUserAgent(const Invocation& invocation) {
  return invocation.Get("--user-agent",
                        "account-server-client/" ACCOUNT_SERVER_CLIENT_VERSION_STRING);
}

std::string ReadBaseUrl(const Invocation& invocation) {
  std::string baseUrl = OptionOrEnvironment(invocation, "--base-url", "ASC_BASE_URL");
  if (baseUrl.empty()) throw UsageError("no base URL: give --base-url URL or set ASC_BASE_URL");
  // The error should name the place the value came from, so the label follows the same precedence
  // as OptionOrEnvironment.
  CheckHttpUrl(invocation.Has("--base-url") ? "--base-url" : "ASC_BASE_URL", baseUrl);
  // The library appends paths unchanged; a trailing slash would double the slash.
  while (baseUrl.back() == '/') baseUrl.pop_back();
  return baseUrl;
}

}  // namespace Cli
