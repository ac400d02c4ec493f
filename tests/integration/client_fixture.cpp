// Client lifecycle per test, handle decoding and log capture for the integration tests.
#include "client_fixture.h"

#include <cstdlib>

namespace IntegrationTest {

// Drives the exported client interface for the tests and turns what comes back into plain C++
// values. StartClient replaces any running client, and Take converts each returned error handle
// into an Outcome and frees it, so a handle must not be used after it. LogCapture installs itself
// as the process-wide sink while it lives; its callbacks append under a mutex and wake WaitFor.
int SlowFactor() {
  const char* slow = std::getenv("ASC_TEST_SLOW");
  // Unset, empty or starting with '0' means normal speed, so "0" gives 1 and "1" gives 4.
  return slow != nullptr && *slow != '\0' && *slow != '0' ? 4 : 1;
}

Http::Client::Settings QuickSettings() {
  Http::Client::Settings settings;
  settings.connectTimeoutSeconds = 5 * SlowFactor();
  settings.requestTimeoutSeconds = 10 * SlowFactor();
  return settings;
}

std::vector<uint32_t> Outcome::Codes() const {
  std::vector<uint32_t> codes;
  for (const AccountServer::ErrorRecordView& record : error.records) codes.push_back(record.code);
  return codes;
}

std::string Outcome::Text() const {
  return failed ? AccountServer::FormatDecodedError(error) : std::string("(success)");
}

Outcome Take(AccountServer_Error* handle) {
  Outcome outcome;
  outcome.failed = handle != nullptr;
  if (handle != nullptr) {
    // The first call, without a buffer, only asks for the size; the second fills the buffer made
    // to fit.
    const uint32_t size = AccountServer_SerializeError(handle, nullptr, 0);
    outcome.bytes.resize(size);
    AccountServer_SerializeError(handle, outcome.bytes.data(), size);
    outcome.error = AccountServer::DecodeError(
        reinterpret_cast<const uint8_t*>(outcome.bytes.data()), outcome.bytes.size());
    EXPECT_TRUE(outcome.error.complete) << "the error bytes do not decode";
    AccountServer_DeleteError(handle);
  }
  return outcome;
}

AccountServer_InfoQuery InfoQuery(const std::string& baseUrl, const std::string& id,
                                  const std::string& accessToken) {
  AccountServer_InfoQuery query;
  query.baseUrl = baseUrl;
  query.id = id;
  query.accessToken = accessToken;
  return query;
}

void ClientTest::StartClient(const Http::Client::Settings& settings) {
  // Ends a client started earlier in the test before the new settings are applied.
  AccountServer_Client_Uninitialize();
  AccountServer_Client_Initialize(&settings);
  Outcome run = Take(AccountServer_Client_Run());
  // A fatal failure here leaves only StartClient, not the test that called it.
  ASSERT_FALSE(run.failed) << run.Text();
}

void ClientTest::TearDown() {
  Take(AccountServer_Client_Stop());  // fails harmlessly when a test stopped it already
  AccountServer_Client_Uninitialize();
}

LogCapture::LogCapture() {
  const Logging_Sink sink{this, &LogCapture::OnLine, &LogCapture::OnTrace};
  Logging_SetSink(&sink);
}

LogCapture::~LogCapture() { Logging_SetSink(nullptr); }

void LogCapture::OnLine(void* context, const Logging_Line* line) {
  auto* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(
      LogLine{line->level, line->module != nullptr ? line->module : "", line->text});
  self->added_.notify_all();
}

void LogCapture::OnTrace(void* context, const Logging_TraceEvent* event) {
  auto* self = static_cast<LogCapture*>(context);
  std::string text;
  for (const char16_t* unit = event->text; unit != nullptr && *unit != 0; ++unit) {
    // The text is kept as ASCII: each unit from 0x80 up becomes one '?', so a surrogate pair gives
    // two.
    text += *unit < 0x80 ? static_cast<char>(*unit) : '?';
  }
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(LogLine{event->level, "(trace)", text});
  self->added_.notify_all();
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::string LogCapture::All() const {
  std::string all;
  // Lines returns a copy, so the mutex is free again while the text is joined.
  for (const LogLine& line : Lines()) all += line.text + "\n";
  return all;
}

bool LogCapture::WaitFor(const std::string& text) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before the first wait, so a line captured earlier counts too.
  return added_.wait_for(lock, std::chrono::minutes(2), [&] {
    for (const LogLine& line : lines_) {
      if (line.text.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

}  // namespace IntegrationTest
