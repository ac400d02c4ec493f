// The retry loop and its log lines.
#include "rest/send_with_retries.h"

#include <cstdint>
#include <memory>
#include <string>

#include "account_server/error_codes.h"
#include "diagnostics/log_message.h"
#include "errors/render_error.h"
#include "errors/utf.h"
#include "logging/logging.h"
#include "rest/http_status_messages.h"
#include "rest/request_execution.h"
#include "rest/retry_pause.h"
#include "sites.h"

namespace AccountServer {
namespace {

// Repeats an exchange until it succeeds, the policy declines the failure or the attempts run out.
// The overload without a sleeper passes PauseBeforeRetry to the one that holds the loop. Each
// round, ExecuteRequest leaves an error and possibly a response, and ShouldRetry decides from
// these two whether to go on. Errors of earlier attempts are dropped, so the caller sees the last
// one.
constexpr int32_t kProgressLevel = 2;
constexpr int32_t kFinalFailureLevel = 4;

Logging_LineTag LogTag(const Sites::LogPlace& place) {
  return Logging_BuildLineTag(place.file, place.function, place.line);
}

std::string Decimal(uint64_t value) {
  return std::to_string(static_cast<unsigned long long>(value));
}

// With a filter, a failure that came with a response is judged by its status.
bool ShouldRetry(const std::string& url, const Common::Retry& retry, const Common::Error& result,
                 const std::unique_ptr<Http::Response>& response) {
  if (retry.shouldRetry) {
    const Common::Error judged = response ? MakeHttpStatusError(url, *response) : result;
    return retry.shouldRetry(judged);
  }
  // Without a filter, a retry needs kServerUnavailable in the chain, the code ExecuteRequest gives
  // an exchange that failed to complete.
  return result.FindCode(ErrorCodes::kServerUnavailable).IsFailure();
}

}  // namespace

Common::Error SendWithRetries(const Common::LineTag& tag, const std::string& url,
                              RequestSession& session, Http::Request& request,
                              const Common::Retry& retry,
                              std::unique_ptr<Http::Response>& response) {
  return SendWithRetries(tag, url, session, request, retry, response, PauseBeforeRetry);
}

Common::Error SendWithRetries(const Common::LineTag& tag, const std::string& url,
                              RequestSession& session, Http::Request& request,
                              const Common::Retry& retry, std::unique_ptr<Http::Response>& response,
                              const Sleeper& sleep) {
  // 64 bits, so that counting down from the smallest int32 cannot overflow.
  int64_t remaining = retry.attempts;
  Common::Error result = ExecuteRequest(tag, session, request, response);
  while (result.IsFailure()) {
    // A declined failure returns at once, without the log line for exhausted attempts.
    if (!ShouldRetry(url, retry, result, response)) return result;
    // The first exchange counts as an attempt: with attempts 3, remaining goes 2, 1, 0, which
    // allows two retries. With 1, 0 or a negative value there is a single exchange.
    if (--remaining <= 0) {
      const std::string chain = Common::Utf16ToUtf8(Common::RenderErrorChain(result));
      LogMessage(LogTag(Sites::kRetriesExhaustedLog), kFinalFailureLevel,
                 "Reattempts are over, request finished with error '%s'", chain.c_str());
      return result;
    }
    // Retries are numbered from 1: with attempts 3, remaining 2 gives 1 and remaining 1 gives 2.
    const std::string number = Decimal(static_cast<uint64_t>(retry.attempts - remaining));
    const std::string delay = Decimal(retry.delaySeconds);
    LogMessage(LogTag(Sites::kRetryScheduledLog), kProgressLevel,
               "Schedule retry #'%s' for '%s' in %s seconds", number.c_str(), url.c_str(),
               delay.c_str());
    sleep(retry.delaySeconds);
    LogMessage(LogTag(Sites::kRetryingLog), kProgressLevel, "Retrying '%s'...", url.c_str());
    // The same request object serves every attempt, as ExecuteRequest only lends it to the
    // session.
    result = ExecuteRequest(tag, session, request, response);
  }
  return result;
}

}  // namespace AccountServer
