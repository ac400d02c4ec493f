// The retry loop around one exchange: the host's policy decides whether a failure
// is tried again, with a fixed pause between attempts and a log line per step.
#ifndef ACCOUNT_SERVER_CLIENT_REST_SEND_WITH_RETRIES_H
#define ACCOUNT_SERVER_CLIENT_REST_SEND_WITH_RETRIES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account_server/error.h"
#include "account_server/retry.h"
#include "http/http_library.h"
#include "http/request.h"
#include "http_objects/client_instance.h"

namespace AccountServer {

// Pauses the calling thread for whole seconds.
using Sleeper = std::function<void(uint32_t seconds)>;

// Runs ExecuteRequest until it succeeds, the policy declines a failure, or the
// attempts are used up; returns the last exchange's error. url is used only in
// messages and log lines. response ends with the last response received. The
// pauses are PauseBeforeRetry's: a Stop of the client ends them, and the later
// attempts run (and fail) at once, so the result is the one they would have had.
Common::Error SendWithRetries(const Common::LineTag& tag, const std::string& url,
                              RequestSession& session, Http::Request& request,
                              const Common::Retry& retry,
                              std::unique_ptr<Http::Response>& response);

// The same with the pause taken by sleep instead of PauseBeforeRetry.
Common::Error SendWithRetries(const Common::LineTag& tag, const std::string& url,
                              RequestSession& session, Http::Request& request,
                              const Common::Retry& retry, std::unique_ptr<Http::Response>& response,
                              const Sleeper& sleep);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_SEND_WITH_RETRIES_H
