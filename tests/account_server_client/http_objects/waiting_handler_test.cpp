// The waiting completion handler: a completion before the wait, a failure from
// another thread, and the handler's end as soon as the wait returns.
#include "http_objects/waiting_handler.h"

#include <gtest/gtest.h>

#include <thread>

#include "account_server_client/fake_http/fake_http.h"

namespace {

Common::Error SomeFailure() {
  return FakeHttp::MakeFailure({{0x1234, 0xABCDEF, "outer"}, {0x5678, 0x42, "inner"}});
}

TEST(WaitingHandlerTest, CompletionBeforeWaitReturnsAtOnce) {
  AccountServer::WaitingHandler handler;
  handler.OnComplete(Common::Error());
  EXPECT_FALSE(handler.Wait().IsFailure());
}

TEST(WaitingHandlerTest, FailureFromAnotherThreadArrivesUnchanged) {
  const Common::Error failure = SomeFailure();
  AccountServer::WaitingHandler handler;
  std::thread completer([&] { handler.OnComplete(failure); });
  const Common::Error result = handler.Wait();
  completer.join();
  EXPECT_EQ(result.GetHead(), failure.GetHead()) << "the same record, not a copy";
  EXPECT_EQ(result.GetCode(), 0x1234u);
  ASSERT_NE(result.GetHead()->next, nullptr);
  EXPECT_EQ(result.GetHead()->next->code, 0x5678u);
}

TEST(WaitingHandlerTest, HandlerMayBeDestroyedAsSoonAsWaitReturns) {
  // The completing thread may still be leaving OnComplete when the waiter ends
  // its scope; under the sanitizers this shows any use after the wait.
  for (int i = 0; i < 200; ++i) {
    const Common::Error failure = FakeHttp::MakeFailure({{static_cast<uint32_t>(i + 1), 0, ""}});
    std::thread completer;
    {
      AccountServer::WaitingHandler handler;
      completer = std::thread([&handler, &failure] { handler.OnComplete(failure); });
      EXPECT_EQ(handler.Wait().GetCode(), static_cast<uint32_t>(i + 1));
    }
    completer.join();
  }
}

}  // namespace
