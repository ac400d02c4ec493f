// An asc_retry as the library's Common::Retry: a C filter becomes a std::function
// that hands the filter each failure as a temporary asc_error.
#ifndef SRC_C_CLIENT_RETRY_BRIDGE_H
#define SRC_C_CLIENT_RETRY_BRIDGE_H

#include "account_server/c_client.h"
#include "account_server/retry.h"

namespace AscC {

Common::Retry ToRetry(const asc_retry& retry);

}  // namespace AscC

#endif  // SRC_C_CLIENT_RETRY_BRIDGE_H
