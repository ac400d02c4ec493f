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

// Each test starts the client, puts up a local server and sends through sessions made on the
// sending thread. The first test releases its threads through one gate and checks the recorder and
// body slot that each thread owns. The others count the server's connections: a count that stops
// growing shows that earlier connections were used again. Threads are joined before their results
// are read, so the per-thread slots need no lock.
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
    // The predicate lets a thread that arrives after Open pass without sleeping, and sends one
    // woken without cause back to wait.
    opened_.wait(lock, [&] { return open_; });
  }
  void Open() {
    // The flag changes under the mutex; otherwise a waiter could read it as false, miss the
    // notification and sleep for ever.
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
  // An int per thread is a separate memory location. The packed bits of std::vector<bool> would
  // turn these concurrent writes into a data race.
  std::vector<int> returnedAfterCompletion(kThreads, 0);
  StartGate gate;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      SessionPtr session = CreateSession();
      std::unique_ptr<Http::Request> request =
          MakeRequest(Method::Get, server.Port(), "/n" + std::to_string(i));
      std::unique_ptr<Http::Response> response;
      // Session and request are built before the wait, so a released thread has only the send left
      // to do.
      gate.Wait();
      session->Send(request, response, recorders[i]);
      // Taken as soon as Send returns, so it is 1 only if the completion had already run by then.
      // The count after the joins could not tell a late completion from one in time.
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
  // Five calls through five sessions share one connection, so a connection must outlive the
  // session that opened it.
  EXPECT_EQ(server.Connections(), 1);
}

// Holds every answer until `width` requests are in flight at once, so that each
// round needs `width` contexts at the same time.
class RoundServer {
 public:
  explicit RoundServer(int width)
      : width_(width), server_([this](Peer& connection) { Answer(connection); }) {}
  uint16_t Port() const { return server_.Port(); }
  int Connections() const { return server_.Connections(); }

 private:
  // Holds a request until its round is full. With width 2, the first request raises waiting_ to 1
  // and sleeps in round 0; the second raises it to 2, resets it to 0, moves round_ to 1 and wakes
  // the first. Requests must come in multiples of the width, or the last ones wait for ever.
  void Answer(Peer& connection) {
    while (connection.ReadRequest()) {
      std::unique_lock<std::mutex> lock(mutex_);
      const int myRound = round_;
      if (++waiting_ == width_) {
        waiting_ = 0;
        ++round_;
        arrived_.notify_all();
      } else {
        // Waiting for the round number to change, not for a value of waiting_, lets a sleeper
        // leave even if the next round is already counting when it wakes.
        arrived_.wait(lock, [&] { return round_ != myRound; });
      }
      lock.unlock();
      connection.Write(HttpResponse(200, ""));
    }
  }

  const int width_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  int waiting_ = 0;
  int round_ = 0;
  RawServer server_;  // last: its connections use the members above
};

void SendRound(int threads, uint16_t port) {
  std::vector<std::thread> senders;
  for (int i = 0; i < threads; ++i) {
    senders.emplace_back([port] {
      SessionPtr session = CreateSession();
      Outcome outcome = Send(*session, MakeRequest(Method::Get, port, "/"));
      EXPECT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    });
  }
  // The joins end the round: its sends have all returned before a caller can start the next one.
  for (std::thread& sender : senders) sender.join();
}

TEST_F(ConcurrencyTest, ASteadyLoadWiderThanThePoolMakesNoNewConnectionAfterItsWarmUp) {
  // 256 calls at once need 256 contexts, four times the default pool size: after
  // the first round every later one finds its contexts and connections idle.
  const int kThreads = 256;
  StartClient();
  RoundServer server(kThreads);
  SendRound(kThreads, server.Port());
  // No request is answered until all 256 have arrived, so none can borrow another's connection and
  // the first round opens exactly one for each.
  ASSERT_EQ(server.Connections(), kThreads);
  for (int round = 0; round < 2; ++round) SendRound(kThreads, server.Port());
  EXPECT_EQ(server.Connections(), kThreads);
}

TEST_F(ConcurrencyTest, ContextsBeyondThePoolSizeAreKeptWhileTheLoadNeedsThem) {
  Http::Client::Settings settings;
  settings.poolSize = 1;
  StartClient(settings);
  RoundServer server(2);
  for (int round = 0; round < 3; ++round) SendRound(2, server.Port());
  // Both calls of a round are in flight together, so one context is always beyond the pool size of
  // 1. Dropping it after each round would give 2 + 1 + 1 = 4 connections; 2 shows that both were
  // kept.
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
}  // namespace HttpTest
