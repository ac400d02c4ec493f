// The wire trace of real exchanges: with ASC_HTTP_TRACE=1 at initialization the
// request and answer heads and libcurl's info lines reach standard error, secrets
// replaced and bodies left out; without it nothing is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

// Standard error goes to a file while the object lives; Text() ends that.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : path_(testing::TempDir() + "wire_trace_test_stderr") {
    // Text buffered before the capture must still reach the old target, not the file.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    // Mode "w" empties the file, so nothing of an earlier capture is read again.
    std::FILE* file = std::fopen(path_.c_str(), "w");
    // Redirecting the descriptor, not the stream, also catches output that bypasses stdio.
    // Descriptor 2 keeps the file open after the fclose below.
    dup2(fileno(file), STDERR_FILENO);
    std::fclose(file);
  }
  ~StandardErrorCapture() { Restore(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Restores first, so that buffered text is flushed into the file before it is read. Output after
  // this call is no longer captured.
  std::string Text() {
    Restore();
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    // Text() and the destructor both come here; -1 marks that the descriptor is already back,
    // which makes the second call do nothing.
    if (saved_ < 0) return;
    // This flush has to come before dup2, or the last captured text would go to the real standard
    // error.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::string path_;
  int saved_ = -1;
};

class WireTraceTest : public LibHttpTest {
 protected:
  // The switch is read at initialization; later tests start without it.
  void StartWithTrace(const char* value) {
    // The last argument replaces a value inherited from the environment.
    setenv("ASC_HTTP_TRACE", value, 1);
    StartClient();
    unsetenv("ASC_HTTP_TRACE");
  }
};

// A token request: a form with the client secret, credentials and a cookie in
// the head, an answer that sets a cookie and holds a token.
std::string TraceOfTokenRequest(uint16_t port) {
  auto request = MakeRequest(Method::Post, port, "/idp/token");
  request->GetHeaders().Set("Authorization", "Bearer head-token-5521");
  request->GetHeaders().Set("Proxy-Authorization", "Basic cHDyoXu9n1RlgdN0");
  request->GetHeaders().Set("Cookie", "session=cookie-out-7730");
  request->GetHeaders().Set("Content-Type", "application/x-www-form-urlencoded");
  SetBodyText(*request, {"grant_type=client_credentials&client_secret=form-secret-9042"});
  SessionPtr session = CreateSession();
  // The capture starts after the session exists, so only what is written during the send is
  // returned.
  StandardErrorCapture capture;
  const Outcome outcome = Send(*session, std::move(request));
  // Ends the capture before the check below can report anything.
  std::string text = capture.Text();
  EXPECT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
  return text;
}

TEST_F(WireTraceTest, HeadsAndInfoLinesAreWrittenWithSecretsReplacedAndNoBodies) {
  StartWithTrace("1");
  RawServer server(TestSupport::Answer(HttpResponse(
      200, R"({"access_token":"answer-token-3317"})",
      "Set-Cookie: id=cookie-in-6604; HttpOnly\r\nContent-Type: application/json\r\n")));
  const std::string trace = TraceOfTokenRequest(server.Port());
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // The line end in each expected string shows that nothing follows the replacement, for example
  // no rest of a cookie after "[redacted]". The order of the lines is not checked.
  for (const std::string& line :
       {std::string("> POST /idp/token HTTP/1.1\n"), "> Host: " + host + "\n",
        std::string("> Authorization: Bearer [redacted]\n"),
        std::string("> Proxy-Authorization: Basic [redacted]\n"),
        std::string("> Cookie: [redacted]\n"), std::string("< HTTP/1.1 200 Status\n"),
        std::string("< Set-Cookie: [redacted]\n"),
        std::string("< Content-Type: application/json\n")}) {
    EXPECT_THAT(trace, HasSubstr(line)) << "no " << line << "in:\n" << trace;
  }
  // Only the form of an info line is checked, at the start of the trace or after a line end,
  // because the wording belongs to libcurl.
  EXPECT_TRUE(std::regex_search(trace, std::regex("(^|\n)\\* \\S"))) << trace;
  // "grant_type" is no secret but the start of the form, so finding it would show that the request
  // body was written.
  for (const char* secret :
       {"head-token-5521", "cHDyoXu9n1RlgdN0", "cookie-out-7730", "form-secret-9042", "grant_type",
        "answer-token-3317", "cookie-in-6604"}) {
    EXPECT_THAT(trace, Not(HasSubstr(secret))) << secret << " in:\n" << trace;
  }
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // The line "> " that ends a head matches too, since ".*" may be empty. A carriage return left
    // in a line fails, as "." does not match it.
    EXPECT_TRUE(std::regex_match(line, std::regex("[*<>] .*"))) << line;
  }
}

TEST_F(WireTraceTest, NothingIsWrittenWithoutTheSwitch) {
  // Setting the variable is not enough: an empty value, 0 and yes must each leave the trace off.
  for (const char* value : {"", "0", "yes"}) {
    SCOPED_TRACE(std::string("ASC_HTTP_TRACE=") + value);
    StartWithTrace(value);
    RawServer server(TestSupport::Answer(HttpResponse(200, "{}")));
    EXPECT_EQ(TraceOfTokenRequest(server.Port()), "");
  }
}

// One write per line: the lines of transfers on many threads stay whole.
TEST_F(WireTraceTest, ConcurrentTransfersWriteWholeLines) {
  // Thread and call numbers stay below ten because the pattern further down allows one digit for
  // each.
  constexpr int kThreads = 8;
  constexpr int kCalls = 10;
  StartWithTrace("1");
  RawServer server([](Peer& connection) {
    SeenRequest request;
    while (connection.ReadRequest(request)) connection.Write(HttpResponse(200, ""));
  });
  // Descriptor 2 belongs to the whole process, so one capture covers all the threads.
  StandardErrorCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it. The references stay valid since the
    // threads are joined before this scope ends.
    threads.emplace_back([&, t] {
      SessionPtr session = CreateSession();
      for (int call = 0; call < kCalls; ++call) {
        const std::string path = "/thread-" + std::to_string(t) + "/call-" + std::to_string(call);
        Send(*session, MakeRequest(Method::Get, server.Port(), path));
      }
    });
  }
  // Joining before Text() makes sure that no transfer is still writing when the file is read.
  for (std::thread& thread : threads) thread.join();
  const std::string trace = capture.Text();
  std::istringstream lines(trace);
  int requestLines = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, std::regex("[*<>] .*"))) << line;
    if (std::regex_match(line, std::regex("> GET /thread-[0-9]/call-[0-9] HTTP/1\\.1"))) {
      ++requestLines;
    }
  }
  // 8 threads with 10 calls each must give 80 intact request lines; one torn by another thread's
  // output would not match and would lower the count.
  EXPECT_EQ(requestLines, kThreads * kCalls) << trace;
}

}  // namespace
}  // namespace HttpTest
