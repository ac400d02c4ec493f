// The local server started on a free port from a seed written to a temporary file.
#include "local_server_process.h"

#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

namespace IntegrationTest {
namespace {

std::string WriteSeedFile(const std::string& seed) {
  char pattern[] = "/tmp/asc-integration-seed-XXXXXX";
  const int seedFd = mkstemp(pattern);
  if (seedFd < 0) return "";
  close(seedFd);
  std::ofstream(pattern) << seed;
  return pattern;
}

}  // namespace

LocalServerProcess::LocalServerProcess(const std::string& seed)
    : seedFile_(WriteSeedFile(seed)),
      server_(LOCAL_SERVER_PROGRAM,
              {"--port", "0", "--seed", seedFile_, "--enable-faults", "--quiet"}) {
  const std::string prefix = "listening on ";
  if (server_.Port() != 0) baseUrl_ = server_.FirstLine().substr(prefix.size());
}

LocalServerProcess::~LocalServerProcess() {
  server_.StopWith(SIGKILL);
  if (!seedFile_.empty()) std::remove(seedFile_.c_str());
}

}  // namespace IntegrationTest
