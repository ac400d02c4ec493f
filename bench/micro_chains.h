// Error chains shared by the micro-benchmarks: the three-record chain a failed
// tenant query returns (not found, the status error, the HTTP response record).
#ifndef BENCH_MICRO_CHAINS_H
#define BENCH_MICRO_CHAINS_H

#include <string>

#include "account_server/error.h"
#include "errors/make_error.h"
#include "sites.h"

namespace Bench {

constexpr Common::LineTag kMicroTag = AccountServer::Sites::kInfoRequest;

inline const std::u16string& MicroStatusMessage() {
  static const std::u16string message =
      u"The account server HTTP request failed. Request: GET "
      u"http://127.0.0.1:8080/api/account_server/v2/tenants/t1 HTTP/1.1, response: 404 Not Found";
  return message;
}

inline Common::Error ThreeRecordChain() {
  Common::Error response =
      Common::MakeError(kMicroTag, 0x0295002E, MicroStatusMessage(),
                        "http://127.0.0.1:8080/api/account_server/v2/tenants/t1", 404);
  Common::Error status = Common::MakeError(kMicroTag, 0x02470194, u"Not Found", 404);
  status.SetCause(response);
  Common::Error head = Common::MakeError(kMicroTag, 0x00040011);
  head.SetCause(status);
  return head;
}

}  // namespace Bench

#endif  // BENCH_MICRO_CHAINS_H
