// The REST client tests' fixture.
#include "rest_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logging.h"

namespace RestTest {

// Runs a client over the fake HTTP library for each test and checks session ownership when the
// test ends. SetUp installs the log sink before it initializes the client, and TearDown goes the
// other way: shut down, wait for completions, remove the sink, then read the counts. OnLine and
// Lines share lines_ under mutex_, so lines may be logged from another thread.
FakeHttp::Reply Unreachable() {
  return FakeHttp::Reply::Failure({{0x7E570001, 0, "connection refused"}});
}

void RestFixture::SetUp() {
  FakeHttp::Reset();
  // OnLine is static and gets the fixture back from this context pointer, so the sink must be gone
  // before the fixture is.
  const Logging_Sink sink{this, &RestFixture::OnLine, nullptr};
  Logging_SetSink(&sink);
  const Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
}

void RestFixture::TearDown() {
  AccountServer_Client_Uninitialize();
  // A late completion could still log through this fixture or change the counts read below.
  FakeHttp::WaitForCompletions();
  Logging_SetSink(nullptr);
  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  // A freed session's address may be reused by the next one, so count per address.
  std::map<const void*, int> balance;
  for (const FakeHttp::SessionRecord& session : calls.sessions) {
    // Two sessions at one address, each deleted once, add up to 0; a leak leaves 1 and a double
    // deletion -1.
    balance[session.session] += 1 - session.deleteCount;
  }
  for (const auto& entry : balance) {
    EXPECT_EQ(entry.second, 0) << "every session created is deleted once";
  }
  EXPECT_EQ(calls.deleteUnknownSession, 0);
  FakeHttp::Reset();
}

std::vector<FakeHttp::SentRequest> RestFixture::Requests() { return FakeHttp::GetCalls().requests; }

int RestFixture::UndeletedSessions() {
  int undeleted = 0;
  for (const FakeHttp::SessionRecord& session : FakeHttp::GetCalls().sessions) {
    undeleted += 1 - session.deleteCount;
  }
  return undeleted;
}

Headers RestFixture::HeadersOf(const FakeHttp::SentRequest& request) {
  Headers headers;
  for (const auto& header : request.headers) {
    // A map would silently drop a repeated header, so the failed insertion is reported.
    EXPECT_TRUE(headers.emplace(header.first, header.second).second) << header.first;
  }
  return headers;
}

std::vector<CapturedLine> RestFixture::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

FakeHttp::SentRequest RestFixture::OnlyRequest() {
  const std::vector<FakeHttp::SentRequest> requests = Requests();
  EXPECT_EQ(requests.size(), 1u);
  // front() on an empty vector is undefined, so a default request stands in and the test goes on,
  // already failed.
  return requests.empty() ? FakeHttp::SentRequest() : requests.front();
}

AccountServer_InfoQuery RestFixture::Query(const std::string& id) const {
  AccountServer_InfoQuery query;
  query.baseUrl = kBase;
  query.id = id;
  query.accessToken = "tok";
  return query;
}

void RestFixture::OnLine(void* context, const Logging_Line* line) {
  auto* self = static_cast<RestFixture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(CapturedLine::From(*line));
}

void ExpectRestRecord(const DecodedRecord& record, uint32_t code, uint32_t line,
                      const std::string& function) {
  EXPECT_EQ(record.code, code) << std::hex << record.code;
  EXPECT_EQ(record.site, RestSite(line)) << std::hex << record.site;
  EXPECT_EQ(record.Line(), line);
  EXPECT_EQ(record.Function(), function);
  EXPECT_EQ(record.File(), kRestApiFile);
  EXPECT_EQ(record.TextOr("$module"), "account_server_client_glx_40618");
}

}  // namespace RestTest
