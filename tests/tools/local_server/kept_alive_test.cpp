// Connections a client keeps alive: warm answers without waiting for the client's delayed
// ACK, and a stop that does not wait for idle connections to time out.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kept_alive_connection.h"
#include "server_fixture.h"
#include "server_process.h"
#include "support/test_certificates.h"

namespace LocalServerTest {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

const std::string kTenant = std::string(kApi) + "/tenants/t1";

// Well under the server's 5 s keep-alive time-out, which a stop used to wait for.
constexpr std::chrono::milliseconds kStopBound(1500);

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

class StopWithIdleConnectionsTest : public ::testing::TestWithParam<int> {};

TEST_P(StopWithIdleConnectionsTest, EndsAtOnceAndClosesThemUnanswered) {
  ServerProcess server = StartServer();
  KeptAliveConnection first(server.Port());
  KeptAliveConnection second(server.Port());
  ASSERT_EQ(first.Get(kTenant, kSeedToken), 200);
  ASSERT_EQ(second.Get(kTenant, kSeedToken), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both idle

  const auto start = Clock::now();
  auto exit_code =
      std::async(std::launch::async, [&server] { return server.StopWith(GetParam()); });
  std::string first_received;
  std::string second_received;
  EXPECT_TRUE(first.WaitForClose(kStopBound, first_received));
  EXPECT_TRUE(second.WaitForClose(kStopBound, second_received));
  EXPECT_EQ(exit_code.get(), 0);
  EXPECT_LT(MillisecondsSince(start), kStopBound.count());
  EXPECT_EQ(first_received, "");
  EXPECT_EQ(second_received, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWithIdleConnectionsTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(KeptAliveTest, StopDoesNotWaitForAnIdleTlsConnection) {
  const auto& certificates = TestSupport::Certificates();
  ASSERT_TRUE(certificates.made) << "openssl could not make the test certificates";
  ServerProcess server({"--quiet", "--seed", ASC_LOCAL_SERVER_TEST_SEED, "--tls-cert",
                        certificates.serverCert, "--tls-key", certificates.serverKey});
  httplib::SSLClient client("127.0.0.1", server.Port());
  client.set_ca_cert_path(certificates.caFile.c_str());
  client.set_keep_alive(true);
  const auto tenant = client.Get(kTenant.c_str(), Bearer(kSeedToken));
  ASSERT_TRUE(tenant) << httplib::to_string(tenant.error());
  ASSERT_EQ(tenant->status, 200);

  const auto start = Clock::now();
  EXPECT_EQ(server.StopWith(SIGTERM), 0);
  EXPECT_LT(MillisecondsSince(start), kStopBound.count());
}

}  // namespace
}  // namespace LocalServerTest
