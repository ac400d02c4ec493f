// A forked child and the client it inherits: the parent's calls in progress do not
// hold up its Stop and Uninitialize, it sends nothing on the parent's connections
// (TLS, so that a close alert would show), and it calls on connections of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Certificates;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using TestSupport::TlsFiles;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The child's whole life, stop, uninitialize and a call of its own included.
constexpr std::chrono::seconds kChildBound(10);

// Answers each request with its path; "/slow" only once *released (20 s at most).
RawServer::Script EchoPathSlowUntilReleased(std::shared_ptr<std::atomic<bool>> released) {
  return [released](Peer& peer) {
    SeenRequest request;
    while (peer.ReadRequest(request)) {
      for (int waited = 0; request.target == "/slow" && !*released && waited < 2000; ++waited) {
        std::this_thread::sleep_for(milliseconds(10));
      }
      if (!peer.Write(HttpResponse(200, request.target))) return;
    }
  };
}

// A child that reports through a pipe. The child ends with End; the parent's Await
// is bounded, and kills a child that has not ended by then.
class ChildReport {
 public:
  ChildReport() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_ = fds[0];
      write_ = fds[1];
    }
  }
  ChildReport(const ChildReport&) = delete;
  ChildReport& operator=(const ChildReport&) = delete;
  ~ChildReport() {
    if (read_ >= 0) close(read_);
    if (write_ >= 0) close(write_);
  }

  bool Usable() const { return read_ >= 0; }

  // The child ends by running true(1): a leak check at its exit (valgrind's) would
  // count what the parent's calls in progress hold, whose threads the child lacks.
  [[noreturn]] void End(const std::string& report) {
    const ssize_t written = write(write_, report.data(), report.size());
    if (written == static_cast<ssize_t>(report.size())) execl("/bin/true", "true", nullptr);
    _exit(1);
  }

  // What the child reported, or why there is no report.
  std::string Await(pid_t child) {
    close(write_);
    write_ = -1;
    std::string report;
    const bool ended = ReadToTheEnd(report);
    int status = 0;
    if (!ended) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    if (!ended) return "killed: the child had not ended after " + Seconds() + " (" + report + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + report;
    return report;
  }

 private:
  static std::string Seconds() { return std::to_string(kChildBound.count()) + " s"; }

  // True at the end of the pipe (the child has ended), false at the bound.
  bool ReadToTheEnd(std::string& report) {
    const Clock::time_point deadline = Clock::now() + kChildBound;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
      pollfd watched{read_, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char chunk[256];
      const ssize_t n = read(read_, chunk, sizeof(chunk));
      if (n <= 0) return true;
      report.append(chunk, static_cast<size_t>(n));
    }
    return false;
  }

  int read_ = -1;
  int write_ = -1;
};

// Forks; the child reports what body returns.
std::string InChild(const std::function<std::string()>& body) {
  ChildReport report;
  if (!report.Usable()) return "no pipe";
  const pid_t child = fork();
  if (child == 0) report.End(body());
  if (child < 0) return "no fork";
  return report.Await(child);
}

// "ok", or the first thing that went wrong with the child's own call to path.
std::string CallsOnItsOwn(uint16_t port, const std::string& scheme, const std::string& path) {
  SessionPtr session = CreateSession();
  Outcome own = Send(*session, MakeRequest(Method::Get, port, path, "", scheme));
  if (own.error.IsFailure()) return "the child's call failed: " + Message(own.error);
  if (BodyText(*own.response) != path) return "the child's call got " + BodyText(*own.response);
  return "ok";
}

// In the child: the inherited client stops and goes at once (2 s is far beyond
// the few milliseconds it takes), then a client of the child's own calls.
std::string StopsAtOnceAndCallsAfresh(const Http::Client::Settings& settings, uint16_t port) {
  const Clock::time_point start = Clock::now();
  if (HTTP_Error* error = HTTP_Client_Stop()) {
    HTTP_DeleteError(error);
    return "the inherited client did not stop";
  }
  HTTP_Client_Uninitialize();
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  if (took > milliseconds(2000)) {
    return "stop and uninitialize took " + std::to_string(took.count()) + " ms";
  }
  HTTP_Client_Initialize(&settings);
  if (HTTP_Error* error = HTTP_Client_Run()) {
    HTTP_DeleteError(error);
    return "the child's client did not run";
  }
  const std::string outcome = CallsOnItsOwn(port, "https", "/child");
  HTTP_Client_Uninitialize();
  return outcome;
}

class ForkTest : public LibHttpTest {};

// A call on a connection of its own (/slow, held by the server) and an idle
// pooled connection (/warm) at the fork. Both stay the parent's: its calls go on
// on them, and no new connection is made but the child's. A close alert from the
// child would end one, and the parent's next call there would need a new one.
TEST_F(ForkTest, AChildForkedDuringACallStopsAtOnceAndSendsNothingOnTheParentsConnections) {
  ASSERT_TRUE(Certificates().made) << "openssl could not make the test certificates";
  const TlsFiles tls{Certificates().serverCert, Certificates().serverKey};
  Http::Client::Settings settings;
  settings.caFile = Certificates().caFile;
  settings.requestTimeoutSeconds = 30;
  struct Case {
    const char* name;
    bool callInFlight;
  } const cases[] = {
      {"a call in flight and an idle connection", true},
      {"an idle connection only", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartClient(settings);
    auto released = std::make_shared<std::atomic<bool>>(false);
    RawServer server(EchoPathSlowUntilReleased(released), &tls);
    Outcome slow, afterSlow;
    std::thread caller;
    if (c.callInFlight) {
      caller = std::thread([&] {
        SessionPtr session = CreateSession();
        slow = Send(*session, MakeRequest(Method::Get, server.Port(), "/slow", "", "https"));
        // The thread's own context again, so on the connection of /slow.
        afterSlow = Send(*session, MakeRequest(Method::Get, server.Port(), "/after", "", "https"));
      });
      EXPECT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
    }
    SessionPtr session = CreateSession();
    Outcome warm = Send(*session, MakeRequest(Method::Get, server.Port(), "/warm", "", "https"));
    EXPECT_FALSE(warm.error.IsFailure()) << Message(warm.error);
    const int parentConnections = server.Connections();

    EXPECT_EQ(InChild([&] { return StopsAtOnceAndCallsAfresh(settings, server.Port()); }), "ok");

    *released = true;
    if (caller.joinable()) caller.join();
    Outcome again = Send(*session, MakeRequest(Method::Get, server.Port(), "/again", "", "https"));
    EXPECT_FALSE(again.error.IsFailure()) << Message(again.error);
    if (c.callInFlight) {
      ASSERT_FALSE(slow.error.IsFailure()) << Message(slow.error);
      EXPECT_EQ(BodyText(*slow.response), "/slow");
      EXPECT_FALSE(afterSlow.error.IsFailure()) << Message(afterSlow.error);
    }
    EXPECT_EQ(server.Connections(), parentConnections + 1) << "the child's own, and no other";
    session.reset();
    HTTP_Client_Uninitialize();
  }
}

// Forks in OnComplete, so that the child goes on from inside the call.
class ForkingHandler : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error& error) override {
    error_ = error;
    child_ = fork();
  }
  pid_t Child() const { return child_; }
  const Common::Error& Error() const { return error_; }

 private:
  Common::Error error_;
  pid_t child_ = -1;
};

// The thread that forks still holds its call's context, whose connection is the
// parent's. The child must give it up, not pool it: its own call connects anew,
// and the parent's next call still has its connection.
TEST_F(ForkTest, AChildForkedInACompletionHandlerMakesAConnectionOfItsOwn) {
  StartClient();
  auto released = std::make_shared<std::atomic<bool>>(true);
  RawServer server(EchoPathSlowUntilReleased(released));
  SessionPtr session = CreateSession();
  ChildReport report;
  ASSERT_TRUE(report.Usable());
  ForkingHandler handler;
  std::unique_ptr<Http::Request> request = MakeRequest(Method::Get, server.Port(), "/parent");
  std::unique_ptr<Http::Response> response;
  session->Send(request, response, handler);
  if (handler.Child() == 0) {
    std::string outcome = CallsOnItsOwn(server.Port(), "http", "/child");
    if (HTTP_Error* error = HTTP_Client_Stop()) {
      HTTP_DeleteError(error);
      outcome = "the inherited client did not stop";
    }
    HTTP_Client_Uninitialize();
    report.End(outcome);
  }
  ASSERT_GT(handler.Child(), 0) << "fork failed";
  EXPECT_FALSE(handler.Error().IsFailure()) << Message(handler.Error());
  EXPECT_EQ(report.Await(handler.Child()), "ok");

  Outcome again = Send(*session, MakeRequest(Method::Get, server.Port(), "/again"));
  EXPECT_FALSE(again.error.IsFailure()) << Message(again.error);
  EXPECT_EQ(server.Connections(), 2) << "the parent's, and the child's own";
}

}  // namespace
}  // namespace HttpTest

namespace HttpTest {
namespace {

// True once ready() is, within 10 s.
bool WaitFor(const std::function<bool()>& ready) {
  for (int waited = 0; waited < 1000; ++waited) {
    if (ready()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return ready();
}

// Whether the thread of the process sleeps in the kernel (a futex wait, here).
bool Sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  const std::string line = text.str();
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// Holds its completion until released (20 s at most): the call stays in progress.
class HeldHandler : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error&) override {
    entered_ = true;
    for (int waited = 0; !released_ && waited < 2000; ++waited) {
      std::this_thread::sleep_for(milliseconds(10));
    }
  }
  bool Entered() const { return entered_; }
  void Release() { released_ = true; }

 private:
  std::atomic<bool> entered_{false};
  std::atomic<bool> released_{false};
};

// A call whose completion is held, and a Stop on another thread that waits for it
// (asleep on the client's condition variable) until the object goes.
class StopWaitingForAHeldCall {
 public:
  explicit StopWaitingForAHeldCall(uint16_t port) {
    caller_ = std::thread([this, port] {
      SessionPtr session = CreateSession();
      std::unique_ptr<Http::Request> request = MakeRequest(Method::Get, port, "/held");
      std::unique_ptr<Http::Response> response;
      session->Send(request, response, handler_);
    });
    waiting_ = WaitFor([this] { return handler_.Entered(); });
    stopper_ = std::thread([this] {
      stopperThread_ = gettid();
      if (HTTP_Error* error = HTTP_Client_Stop()) HTTP_DeleteError(error);
    });
    waiting_ =
        waiting_ && WaitFor([this] { return stopperThread_ != 0 && Sleeping(stopperThread_); });
  }
  StopWaitingForAHeldCall(const StopWaitingForAHeldCall&) = delete;
  StopWaitingForAHeldCall& operator=(const StopWaitingForAHeldCall&) = delete;
  ~StopWaitingForAHeldCall() {
    handler_.Release();
    caller_.join();
    stopper_.join();
  }

  bool Waiting() const { return waiting_; }

 private:
  HeldHandler handler_;
  std::atomic<pid_t> stopperThread_{0};
  bool waiting_ = false;
  std::thread caller_;
  std::thread stopper_;
};

// In the child: the inherited client, stopped by the parent's Stop, runs again, and
// a Stop of the child's own waits for a held call and ends with it. The parent's
// waiting Stop is still counted in the condition variable the child inherited.
std::string StopsAgainWhileItsOwnCallIsHeld(uint16_t port) {
  if (HTTP_Error* error = HTTP_Client_Run()) {
    HTTP_DeleteError(error);
    return "the inherited client did not run";
  }
  const std::string outcome = CallsOnItsOwn(port, "http", "/child");
  if (outcome != "ok") return outcome;
  {
    StopWaitingForAHeldCall own(port);
    if (!own.Waiting()) return "the child's Stop did not wait for its call";
  }
  HTTP_Client_Uninitialize();
  return "ok";
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The child forks while another thread waits in Stop.
TEST_F(ForkTest, AChildForkedWhileAStopWaitsStopsAgainWithCallsOfItsOwn) {
  if (kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer ends a forked child that starts threads";
  StartClient();
  auto released = std::make_shared<std::atomic<bool>>(true);
  RawServer server(EchoPathSlowUntilReleased(released));
  StopWaitingForAHeldCall parents(server.Port());
  ASSERT_TRUE(parents.Waiting());
  EXPECT_EQ(InChild([&] { return StopsAgainWhileItsOwnCallIsHeld(server.Port()); }), "ok");
}

}  // namespace
}  // namespace HttpTest
