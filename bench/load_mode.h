// The ways the load driver can make one benchmarked call: a mode does the
// process-wide set-up, and each host thread gets its own caller from it.
#ifndef BENCH_LOAD_MODE_H
#define BENCH_LOAD_MODE_H

#include <memory>

#include "load_target.h"

namespace Bench {

// One host thread's way of making the call. Used by that thread only.
class LoadCaller {
 public:
  virtual ~LoadCaller() = default;
  // One whole call: request, answer, members read and checked. False when it failed.
  virtual bool Call() = 0;
};

class LoadMode {
 public:
  virtual ~LoadMode() = default;
  // Thread-safe; called once on each host thread.
  virtual std::unique_ptr<LoadCaller> MakeCaller() = 0;
};

// Through the account server client library's exported interface.
std::unique_ptr<LoadMode> MakeLibraryMode(const LoadTarget& target, Operation operation);
// Raw libcurl (one reused easy handle per thread) and jsoncpp, as a host would write it.
std::unique_ptr<LoadMode> MakeAnchorMode(const LoadTarget& target, Operation operation);
// curlpp (one reused curlpp::Easy per thread) and jsoncpp: a C++ wrapper of libcurl.
std::unique_ptr<LoadMode> MakeCurlppMode(const LoadTarget& target, Operation operation);
// cpprestsdk: one http_client per thread, its own JSON values.
std::unique_ptr<LoadMode> MakeCpprestMode(const LoadTarget& target, Operation operation);

}  // namespace Bench

#endif  // BENCH_LOAD_MODE_H
