// The C retry filter behind Common::Retry::shouldRetry. The filter sees the failure
// through the same accessors as any error; when memory runs out to show it, the
// attempt is not retried.
#include "retry_bridge.h"

#include <new>

#include "c_error.h"
#include "error_bytes.h"

namespace AscC {
namespace {

bool AskFilter(asc_retry_filter filter, void* user, const Failure::Subject& subject,
               const Common::Error& error) noexcept {
  try {
    const std::unique_ptr<asc_error> failure = MakeError(ChainBytes(error), subject);
    return filter(failure.get(), user) != 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

Common::Retry ToRetry(const asc_retry& retry, const Failure::Subject& subject) {
  Common::Retry out;
  out.enabled = retry.enabled != 0;
  out.attempts = retry.attempts;
  out.delaySeconds = retry.delay_seconds;
  if (retry.filter != nullptr) {
    out.shouldRetry = [filter = retry.filter, user = retry.filter_user, subject](
                          const Common::Error& e) { return AskFilter(filter, user, subject, e); };
  }
  return out;
}

}  // namespace AscC
