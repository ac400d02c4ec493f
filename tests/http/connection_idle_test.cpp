// A kept-alive connection idle for 45 s is not reused: NATs and load balancers
// commonly drop idle connections silently after 60 s, and the next request would
// meet the drop. Its own program, since it waits that long: it runs alongside the
// others.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using std::chrono::milliseconds;
using TestSupport::HttpResponse;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using Clock = std::chrono::steady_clock;

class ConnectionIdleTest : public LibHttpTest {};

// One context, two servers: the connection to the first is used again after
// 43.5 s, the one to the second after 46.5 s, on either side of the limit.
TEST_F(ConnectionIdleTest, AConnectionIdleFor45SecondsIsNotReused) {
  StartClient();
  auto answer = TestSupport::Respond([](const SeenRequest&) { return HttpResponse(200, "ok"); });
  RawServer early(answer);
  RawServer late(answer);
  SessionPtr session = CreateSession();
  ASSERT_FALSE(Send(*session, MakeRequest(Method::Get, early.Port(), "/")).error.IsFailure());
  const Clock::time_point earlyIdleFrom = Clock::now();
  ASSERT_FALSE(Send(*session, MakeRequest(Method::Get, late.Port(), "/")).error.IsFailure());
  const Clock::time_point lateIdleFrom = Clock::now();

  std::this_thread::sleep_until(earlyIdleFrom + milliseconds(43500));
  EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, early.Port(), "/")).error.IsFailure());
  EXPECT_EQ(early.Connections(), 1);
  std::this_thread::sleep_until(lateIdleFrom + milliseconds(46500));
  EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, late.Port(), "/")).error.IsFailure());
  EXPECT_EQ(late.Connections(), 2);
}

}  // namespace
}  // namespace HttpTest
