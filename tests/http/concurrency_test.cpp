// Many host threads sending at once, and keep-alive connections kept warm across
// sessions and calls.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

class ConcurrencyTest : public LibHttpTest {};

// Echoes each request's path back as the body.
RawServer::Script EchoPath() {
  return [](Peer& connection) {
    SeenRequest request;
    while (connection.ReadRequest(request)) connection.Write(HttpResponse(200, request.target));
  };
}

class StartGate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST_F(ConcurrencyTest, ManyHostThreadsEachGetExactlyOneCompletion) {
  const int kThreads = 256;
  StartClient();
  RawServer server(EchoPath());
  std::vector<CompletionRecorder> recorders(kThreads);
  std::vector<std::string> bodies(kThreads);
  std::vector<int> returnedAfterCompletion(kThreads, 0);
  StartGate gate;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      SessionPtr session = CreateSession();
      std::unique_ptr<Http::Request> request =
          MakeRequest(Method::Get, server.Port(), "/n" + std::to_string(i));
      std::unique_ptr<Http::Response> response;
      gate.Wait();
      session->Send(request, response, recorders[i]);
      returnedAfterCompletion[i] = recorders[i].Count() == 1;
      if (response) bodies[i] = BodyText(*response);
    });
  }
  gate.Open();
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorders[i].Count(), 1);
    EXPECT_TRUE(returnedAfterCompletion[i]);
    EXPECT_FALSE(recorders[i].Error().IsFailure()) << Message(recorders[i].Error());
    EXPECT_EQ(bodies[i], "/n" + std::to_string(i));
  }
}

TEST_F(ConcurrencyTest, KeepAliveConnectionIsReusedAcrossSessionsAndCalls) {
  StartClient();
  RawServer server(EchoPath());
  for (int i = 0; i < 5; ++i) {
    SessionPtr session = CreateSession();
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/k"));
    ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    EXPECT_EQ(BodyText(*outcome.response), "/k");
  }
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(ConcurrencyTest, ConnectionsOfIdleContextsBeyondThePoolSizeAreClosed) {
  // Two requests in flight at once need two contexts; a pool of one keeps only one
  // of them, so the next two concurrent requests open one new connection.
  Http::Client::Settings settings;
  settings.poolSize = 1;
  StartClient(settings);
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  int round = 0;
  RawServer server([&](Peer& connection) {
    while (connection.ReadRequest()) {
      std::unique_lock<std::mutex> lock(mutex);
      // Hold each answer until both requests of the round have arrived.
      int myRound = round;
      if (++waiting == 2) {
        waiting = 0;
        ++round;
        arrived.notify_all();
      } else {
        arrived.wait(lock, [&] { return round != myRound; });
      }
      lock.unlock();
      connection.Write(HttpResponse(200, ""));
    }
  });
  for (int r = 0; r < 2; ++r) {
    std::thread other([&] {
      SessionPtr session = CreateSession();
      EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/")).error.IsFailure());
    });
    SessionPtr session = CreateSession();
    EXPECT_FALSE(Send(*session, MakeRequest(Method::Get, server.Port(), "/")).error.IsFailure());
    other.join();
  }
  EXPECT_EQ(server.Connections(), 3);
}

}  // namespace
}  // namespace HttpTest
