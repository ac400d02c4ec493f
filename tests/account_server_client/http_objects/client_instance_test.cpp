// The instance and session stubs over the fake libhttp.
#include "http_objects/client_instance.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "account_server_client/fake_http/fake_http.h"
#include "http_objects/block_chain_body.h"
#include "http_objects/simple_request.h"
#include "http_objects/waiting_handler.h"

namespace {

// Tells when it is destroyed.
class TrackedRequest : public AccountServer::SimpleRequest {
 public:
  explicit TrackedRequest(bool& destroyed)
      : SimpleRequest("abc://h/p", Http::Method::Get, {}), destroyed_(destroyed) {}
  ~TrackedRequest() override { destroyed_ = true; }

 private:
  // Refers to a flag owned by the test, which must outlive this object because the destructor
  // writes to it.
  bool& destroyed_;
};

// Gives each test a freshly reset fake and an instance already initialized over it, so the
// recorded calls include the instance's own initialization.
class ClientInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHttp::Reset();
    instance_ = AccountServer::CreateInitializedInstance(Http::Client::Settings());
  }
  void TearDown() override {
    // The instance goes first, so that its uninitialize call reaches the fake before the reset and
    // is not counted in the next test.
    instance_.reset();
    FakeHttp::Reset();
  }

  std::unique_ptr<AccountServer::Instance> instance_;
};

// Whether libhttp takes the request, leaves it or throws, Send must have destroyed it and nulled
// the caller's holder when control comes back. The fake moves the request out only when
// TakeRequest is scripted, so in the other two cases the session stub has to empty the holder
// itself.
TEST_F(ClientInstanceTest, SendAlwaysEmptiesTheRequestHolder) {
  struct Case {
    const char* what;
    FakeHttp::Reply reply;
    bool throws;
  };
  const Case cases[] = {
      {"libhttp leaves the request", FakeHttp::Reply::Response(200, "ok"), false},
      {"libhttp takes the request", FakeHttp::Reply::Response(200, "ok").TakeRequest(), false},
      {"libhttp throws", FakeHttp::Reply::ThrowRuntimeError("boom"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHttp::PushReply(c.reply);
    const auto session = instance_->CreateSession(Http::Client::SessionSettings());
    // Declared before the request, so it is still there when the request is destroyed, even if
    // that happens only at the end of the loop body.
    bool destroyed = false;
    std::unique_ptr<Http::Request> request = std::make_unique<TrackedRequest>(destroyed);
    std::unique_ptr<Http::Response> response;
    AccountServer::WaitingHandler handler;
    if (c.throws) {
      EXPECT_THROW(session->Send(request, response, handler), std::runtime_error);
    } else {
      const auto job = session->Send(request, response, handler);
      EXPECT_FALSE(handler.Wait().IsFailure());
      ASSERT_NE(response, nullptr);
      EXPECT_EQ(response->GetStatusCode(), 200);
    }
    // A null holder alone could mean that the request was merely moved elsewhere; the flag checked
    // next shows that it is gone. Both checks also run after the throwing case.
    EXPECT_EQ(request, nullptr);
    EXPECT_TRUE(destroyed) << "destroyed before Send returned";
  }
}

// What the fake libhttp records and replies is what tests of the REST client rely on.
TEST_F(ClientInstanceTest, FakeRecordsTheRequestAndCompletesAsScripted) {
  // The replies are used in order, one per Send: a response, a failure with two chained records, a
  // success without a response, and a thrown error. The first two complete later, on another
  // thread.
  FakeHttp::PushReply(FakeHttp::Reply::Response(201, "{}", {{"Content-Type", "json"}}).Later());
  FakeHttp::PushReply(FakeHttp::Reply::Failure({{0x31, 2, "refused"}, {0x32, 3, "inner"}}).Later());
  FakeHttp::PushReply(FakeHttp::Reply::SuccessWithoutResponse());
  FakeHttp::PushReply(FakeHttp::Reply::ThrowError({{0x41, 4, "thrown"}}));
  const auto session = instance_->CreateSession(Http::Client::SessionSettings());

  AccountServer::SimpleRequest source("abc://h:81/a?q=1", Http::Method::Post,
                                      {{"X-B", "2"}, {"X-A", "1"}},
                                      std::make_unique<AccountServer::StringBody>("payload"));
  std::vector<std::unique_ptr<Http::Response>> responses(4);
  std::vector<Common::Error> outcomes;
  // Only the first three sends report through their handler; the fourth throws and is made
  // separately below.
  for (size_t i = 0; i < 3; ++i) {
    // Send empties the holder it is given, so each round needs a new request. The cast picks the
    // constructor that copies through the Http::Request interface.
    std::unique_ptr<Http::Request> request =
        std::make_unique<AccountServer::SimpleRequest>(static_cast<const Http::Request&>(source));
    AccountServer::WaitingHandler handler;
    const auto job = session->Send(request, responses[i], handler);
    outcomes.push_back(handler.Wait());
  }
  std::unique_ptr<Http::Request> request =
      std::make_unique<AccountServer::SimpleRequest>(static_cast<const Http::Request&>(source));
  // Never waited on, because a Send that throws does not complete its handler.
  AccountServer::WaitingHandler unused;
  try {
    session->Send(request, responses[3], unused);
    ADD_FAILURE() << "Send must throw";
  } catch (const Common::Error& error) {
    EXPECT_EQ(error.GetCode(), 0x41u);
  }
  // The outcomes have arrived, but the threads behind the two later replies may still be on their
  // way out, so they are allowed to finish before the results are examined.
  FakeHttp::WaitForCompletions();

  ASSERT_NE(responses[0], nullptr);
  EXPECT_EQ(responses[0]->GetStatusCode(), 201);
  EXPECT_EQ(AccountServer::BodyToText(*responses[0]->GetBody()), "{}");
  std::string type;
  EXPECT_TRUE(responses[0]->GetHeaders().Get("Content-Type", type));
  EXPECT_FALSE(outcomes[0].IsFailure());
  EXPECT_EQ(responses[1], nullptr);
  EXPECT_EQ(outcomes[1].GetCode(), 0x31u);
  // The chain keeps the scripted order: 0x31 is the head and 0x32 follows it.
  ASSERT_NE(outcomes[1].GetHead()->next, nullptr);
  EXPECT_EQ(outcomes[1].GetHead()->next->code, 0x32u);
  EXPECT_EQ(responses[2], nullptr);
  EXPECT_FALSE(outcomes[2].IsFailure());

  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  ASSERT_EQ(calls.requests.size(), 4u);
  const FakeHttp::SentRequest& sent = calls.requests[0];
  EXPECT_EQ(sent.session, calls.sessions[0].session);
  EXPECT_EQ(sent.method, Http::Method::Post);
  EXPECT_EQ(sent.version, Http::Version::Http11);
  // What was sent is a copy, so this also shows that copying a request keeps the id of its source.
  EXPECT_EQ(sent.id, source.GetId());
  EXPECT_EQ(sent.url, "abc://h:81/a?q=1");
  // The headers were given as X-B, then X-A, but arrive sorted by name.
  EXPECT_EQ(sent.headers, (FakeHttp::HeaderList{{"X-A", "1"}, {"X-B", "2"}}));
  EXPECT_EQ(sent.body, "payload");
  EXPECT_FALSE(sent.bodyWriteFailed);
}

TEST_F(ClientInstanceTest, SessionIsDeletedOnceWithItsOwnPointer) {
  Http::Client::SessionSettings settings;
  settings.caFile = "ca.pem";
  settings.requestTimeoutSeconds = 7;
  settings.clientKeyFile = "key.pem";
  // The returned holder is reset at once, so each session is deleted before the next one is made
  // and before the calls are read.
  instance_->CreateSession(settings).reset();
  instance_->CreateSession(Http::Client::SessionSettings()).reset();

  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  ASSERT_EQ(calls.sessions.size(), 2u);
  for (const FakeHttp::SessionRecord& session : calls.sessions) EXPECT_EQ(session.deleteCount, 1);
  EXPECT_EQ(calls.deleteUnknownSession, 0);
  EXPECT_EQ(calls.sessions[0].settings.caFile, "ca.pem");
  EXPECT_EQ(calls.sessions[0].settings.requestTimeoutSeconds, 7);
  EXPECT_EQ(calls.sessions[0].settings.clientKeyFile, "key.pem");
}

TEST_F(ClientInstanceTest, ThrowingCreateSessionLeavesNoSession) {
  // Stays in force until TearDown resets the fake.
  FakeHttp::SetCreateSessionThrows(true);
  EXPECT_THROW(instance_->CreateSession(Http::Client::SessionSettings()), std::runtime_error);
  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  EXPECT_TRUE(calls.sessions.empty());
  EXPECT_EQ(calls.deleteUnknownSession, 0) << "no DeleteSession for a session never made";
}

// With no error pushed there is no handle to import, so neither the serialize nor the delete
// function may be called.
TEST_F(ClientInstanceTest, RunAndStopWithoutErrorTouchNoErrorFunction) {
  EXPECT_FALSE(instance_->Run().IsFailure());
  EXPECT_FALSE(instance_->Stop().IsFailure());
  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  EXPECT_EQ(calls.run, 1);
  EXPECT_EQ(calls.stop, 1);
  EXPECT_EQ(calls.serializeError, 0);
  EXPECT_EQ(calls.deleteError, 0);
}

TEST_F(ClientInstanceTest, RunAndStopErrorsAreImportedAndFreed) {
  const std::vector<uint8_t> runBytes = {1, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'r', 0, 0};
  const std::vector<uint8_t> stopBytes = {1, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 's', 0, 0};
  FakeHttp::PushRunError(runBytes);
  FakeHttp::PushStopError(stopBytes);
  EXPECT_EQ(instance_->Run().GetCode(), 5u);
  EXPECT_EQ(instance_->Stop().GetCode(), 6u);
  // Each error handle must be deleted after its bytes have been read: one for Run and one for
  // Stop.
  EXPECT_EQ(FakeHttp::GetCalls().deleteError, 2);
}

// Does not use the fixture, whose SetUp already creates an instance and would add its own
// initialize call to the counts.
TEST(CreateInitializedInstanceTest, InitializesOnceAndUninitializesOnDestruction) {
  FakeHttp::Reset();
  Http::Client::Settings settings;
  settings.userAgent = "agent";
  auto instance = AccountServer::CreateInitializedInstance(settings);
  ASSERT_EQ(FakeHttp::GetCalls().initialize.size(), 1u);
  EXPECT_EQ(FakeHttp::GetCalls().initialize[0].userAgent, "agent");
  EXPECT_EQ(FakeHttp::GetCalls().uninitialize, 0);
  instance.reset();
  EXPECT_EQ(FakeHttp::GetCalls().uninitialize, 1);
}

// The initialize call is recorded although it throws. As no instance came into being, nothing may
// call uninitialize, even after the exception has passed through.
TEST(CreateInitializedInstanceTest, ThrowingInitializeLeavesNothingToUninitialize) {
  FakeHttp::Reset();
  FakeHttp::SetInitializeThrows(true);
  EXPECT_THROW(AccountServer::CreateInitializedInstance(Http::Client::Settings()),
               std::runtime_error);
  EXPECT_EQ(FakeHttp::GetCalls().initialize.size(), 1u);
  EXPECT_EQ(FakeHttp::GetCalls().uninitialize, 0);
  // Takes the throwing switch back, so that later tests in the same process can initialize
  // normally.
  FakeHttp::Reset();
}

}  // namespace
