// An asc_retry as the library's Common::Retry: a C filter becomes a std::function
// that hands the filter each failure as a temporary asc_error, summarized for the
// operation's subject.
#ifndef SRC_C_CLIENT_RETRY_BRIDGE_H
#define SRC_C_CLIENT_RETRY_BRIDGE_H

#include "account_server/c_client.h"
#include "account_server/retry.h"
#include "shared/failure_subject.h"

namespace AscC {

Common::Retry ToRetry(const asc_retry& retry, const Failure::Subject& subject);

}  // namespace AscC

#endif  // SRC_C_CLIENT_RETRY_BRIDGE_H
