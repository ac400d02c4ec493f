// Client lifecycle: Run and Stop errors as serialized handles, requests while the
// client is not running, and Stop or Uninitialize with requests in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Answer;
using TestSupport::HttpResponse;
using TestSupport::NeverAnswer;
using TestSupport::RawServer;

class LifecycleTest : public LibHttpTest {};

// Every case starts without a client: the first because nothing has created one, the later ones
// because the loop uninitializes at its end. The call under test must then fail with a single
// record that names where it arose.
TEST_F(LifecycleTest, RunAndStopErrorsSerializeWithTheirOrigin) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<HTTP_Error*()> call;
    uint32_t code;
    // The expected "$func". Without a client the C function itself reports the error, hence
    // "HTTP_Client_Run"; with one, the client's own Run or Stop does, hence the short names.
    std::string function;
  } const cases[] = {
      {"run without client", [] {}, HTTP_Client_Run, Code::kNotInitialized, "HTTP_Client_Run"},
      {"stop without client", [] {}, HTTP_Client_Stop, Code::kNotInitialized, "HTTP_Client_Stop"},
      {"run twice",
       [] {
         HTTP_Client_Initialize(nullptr);
         // The first Run has to succeed, so that the failure seen later belongs to the second.
         ASSERT_EQ(HTTP_Client_Run(), nullptr);
       },
       HTTP_Client_Run, Code::kAlreadyRunning, "Run"},
      {"stop without run", [] { HTTP_Client_Initialize(nullptr); }, HTTP_Client_Stop,
       Code::kNotRunning, "Stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    HTTP_Error* handle = c.call();
    ASSERT_NE(handle, nullptr);
    std::vector<DecodedRecord> records = DecodeHandle(handle);
    // The records were decoded from serialized bytes, so the handle can go now, before an ASSERT
    // could leave the test and leak it.
    HTTP_DeleteError(handle);
    ASSERT_EQ(records.size(), 1u);
    const DecodedRecord& record = records[0];
    EXPECT_EQ(record.code, c.code);
    EXPECT_NE(record.site, 0u);
    EXPECT_FALSE(record.message.empty());
    // Compares whole vectors: the order counts, and an extra parameter fails too.
    EXPECT_EQ(record.names, (std::vector<std::string>{"$module", "$file", "$func", "$line"}));
    EXPECT_EQ(record.texts.at("$module"), "libhttp");
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(record.texts.at("$file").rfind("platform/http/", 0), 0u) << record.texts.at("$file");
    EXPECT_EQ(record.texts.at("$func"), c.function);
    EXPECT_GT(record.numbers.at("$line"), 0u);
    HTTP_Client_Uninitialize();
  }
}

TEST_F(LifecycleTest, SerializeCopiesAtMostTheDestinationSize) {
  // Running without a client is the simplest way to get a real error handle.
  HTTP_Error* handle = HTTP_Client_Run();
  ASSERT_NE(handle, nullptr);
  uint32_t length = HTTP_SerializeError(handle, nullptr, 0);
  std::vector<uint8_t> whole(length);
  ASSERT_EQ(HTTP_SerializeError(handle, whole.data(), length), length);
  // The filler shows where writing stopped: after a copy limited to 3 bytes, part[3] must still be
  // 0xEE. The return value is the full length even then, so a caller can tell that its buffer was
  // too small.
  std::vector<uint8_t> part(length, 0xEE);
  EXPECT_EQ(HTTP_SerializeError(handle, part.data(), 3), length);
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 3, whole.begin()));
  EXPECT_EQ(part[3], 0xEE);
  EXPECT_EQ(HTTP_SerializeError(handle, nullptr, length), length)
      << "a null destination takes nothing, whatever size it comes with";
  HTTP_DeleteError(handle);
  // A null handle serializes to nothing, even with a usable buffer.
  EXPECT_EQ(HTTP_SerializeError(nullptr, part.data(), length), 0u);
}

TEST_F(LifecycleTest, RequestsCompleteAtOnceWhenTheClientIsNotRunning) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    uint32_t code;
  } const cases[] = {
      {"no client", [] {}, Code::kNotInitialized},
      {"initialized, not run", [] { HTTP_Client_Initialize(nullptr); }, Code::kNotRunning},
      {"stopped",
       [] {
         HTTP_Client_Initialize(nullptr);
         ASSERT_EQ(HTTP_Client_Run(), nullptr);
         ASSERT_EQ(HTTP_Client_Stop(), nullptr);
       },
       Code::kNotRunning},
  };
  // A live server, so that zero connections at the end prove the requests were turned down before
  // any network use, not refused by the peer.
  RawServer server(Answer(HttpResponse(200, "")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    SessionPtr session = CreateSession();
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code);
    session.reset();
    HTTP_Client_Uninitialize();
  }
  EXPECT_EQ(server.Connections(), 0);
}

// Stop keeps the client: Run works again without another Initialize, and a full exchange shows
// that the restarted client really transfers.
TEST_F(LifecycleTest, ClientRunsAgainAfterStop) {
  StartClient();
  ASSERT_EQ(HTTP_Client_Stop(), nullptr);
  ASSERT_EQ(HTTP_Client_Run(), nullptr);
  RawServer server(Answer(HttpResponse(200, "again")));
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/"));
  ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
  EXPECT_EQ(BodyText(*outcome.response), "again");
}

TEST_F(LifecycleTest, SetProxyNeedsAClient) {
  // The address of the C string travels as an integer. The result is -1 without a client and 0
  // with one; passing 0 is a null pointer, which removes the proxy.
  EXPECT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>("http://127.0.0.1:1")), -1);
  StartClient();
  EXPECT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>("http://127.0.0.1:1")), 0);
  EXPECT_EQ(HTTP_Client_SetProxy(0), 0);
}

// Requests stuck on a server that never answers, each on its own host thread.
class StuckRequests {
 public:
  // The recorders are all created up front because the threads hold references to them. The vector
  // must not grow later, and could not, since a recorder contains a mutex and cannot be moved.
  StuckRequests(RawServer& server, int count) : recorders_(count) {
    for (int i = 0; i < count; ++i) {
      // The index is captured by value because the loop changes it; the server is captured by
      // reference and so must outlive this object. The tests declare the server first for that
      // reason.
      threads_.emplace_back([this, &server, i] {
        SessionPtr session = CreateSession();
        std::unique_ptr<Http::Request> request = MakeRequest(Method::Get, server.Port(), "/");
        std::unique_ptr<Http::Response> response;
        session->Send(request, response, recorders_[i]);
      });
    }
  }
  // Destroying a std::thread that is still joinable ends the process, so the threads are joined
  // before the members go.
  ~StuckRequests() { Join(); }
  void Join() {
    for (std::thread& thread : threads_) {
      // Lets Join run twice, once from the test and again from the destructor.
      if (thread.joinable()) thread.join();
    }
  }
  // Checks every request has completed once, with code.
  void ExpectCompleted(uint32_t code) const {
    for (const CompletionRecorder& recorder : recorders_) {
      EXPECT_EQ(recorder.Count(), 1);
      EXPECT_EQ(recorder.Error().GetCode(), code) << Message(recorder.Error());
    }
  }

 private:
  std::vector<CompletionRecorder> recorders_;
  std::vector<std::thread> threads_;
};

TEST_F(LifecycleTest, StopCompletesRequestsInProgressBeforeReturning) {
  const int kRequests = 8;
  Http::Client::Settings settings;
  // Far longer than the test runs, so that a time-out cannot end the requests before the client
  // does.
  settings.requestTimeoutSeconds = 600;
  StartClient(settings);
  RawServer server(NeverAnswer());
  StuckRequests stuck(server, kRequests);
  // Stop must meet requests that are under way; without this wait some could start after it and
  // fail with kNotRunning instead.
  ASSERT_TRUE(server.WaitForRequests(kRequests));
  ASSERT_EQ(HTTP_Client_Stop(), nullptr);
  // Checked before Join on purpose: the completions must have arrived by the time Stop returned.
  // Joining first would let late ones pass.
  stuck.ExpectCompleted(Code::kStopped);
  stuck.Join();
}

TEST_F(LifecycleTest, UninitializeCompletesRequestsInProgress) {
  const int kRequests = 4;
  Http::Client::Settings settings;
  settings.requestTimeoutSeconds = 600;
  StartClient(settings);
  RawServer server(NeverAnswer());
  StuckRequests stuck(server, kRequests);
  ASSERT_TRUE(server.WaitForRequests(kRequests));
  // No Stop comes before this: Uninitialize alone must complete the requests, with the same
  // kStopped code.
  HTTP_Client_Uninitialize();
  stuck.ExpectCompleted(Code::kStopped);
  stuck.Join();
}

}  // namespace
}  // namespace HttpTest
