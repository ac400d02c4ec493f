// Connections a client keeps alive: warm answers without waiting for the client's delayed
// ACK.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kept_alive_connection.h"
#include "server_fixture.h"
#include "server_process.h"

namespace LocalServerTest {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

const std::string kTenant = std::string(kApi) + "/tenants/t1";

double MillisecondsSince(Clock::time_point start) {
  return Milliseconds(Clock::now() - start).count();
}

ServerProcess StartServer() {
  return ServerProcess({"--quiet", "--seed", ASC_LOCAL_SERVER_TEST_SEED});
}

// A stall on the delayed ACK takes about 40 ms a call, a warm answer on loopback well under a
// millisecond: the bound only tells the two apart.
TEST(KeptAliveTest, WarmCallsDoNotWaitForTheDelayedAck) {
  ServerProcess server = StartServer();
  KeptAliveConnection connection(server.Port());
  ASSERT_TRUE(connection.IsOpen());
  ASSERT_EQ(connection.Get(kTenant, kSeedToken), 200);
  std::vector<double> calls;
  for (int call = 0; call < 20; ++call) {
    const auto start = Clock::now();
    ASSERT_EQ(connection.Get(kTenant, kSeedToken), 200) << "call " << call;
    calls.push_back(MillisecondsSince(start));
  }
  std::sort(calls.begin(), calls.end());
  const double median = calls[calls.size() / 2];
  std::printf("warm calls on one connection: median %.3f ms, slowest %.3f ms\n", median,
              calls.back());
  EXPECT_LT(median, 10.0);
}

}  // namespace
}  // namespace LocalServerTest
