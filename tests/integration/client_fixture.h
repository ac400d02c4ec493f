// Test support for driving the account server client library through its exported
// interface: a running client per test, decoded error handles, captured log lines.
#ifndef TESTS_INTEGRATION_CLIENT_FIXTURE_H
#define TESTS_INTEGRATION_CLIENT_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "logging/logging.h"

namespace IntegrationTest {

// The library's and libhttp's codes the tests look for.
namespace Code {
constexpr uint32_t kUnavailable = 0x02950004;
constexpr uint32_t kAccessDenied = 0x02950015;
constexpr uint32_t kNotFoundStatus = 0x0295002E;
constexpr uint32_t kOtherStatus = 0x02950001;
constexpr uint32_t kNotAsExpected = 0x00040011;
constexpr uint32_t kNotJson = 0x02900001;
constexpr uint32_t kOutOfMemory = 0x0000FFF2;
constexpr uint32_t kHttpNotRunning = 0x03100003;
constexpr uint32_t kHttpStopped = 0x03100004;
constexpr uint32_t kHttpInvalidHeader = 0x03100005;
constexpr uint32_t kHttpTooLarge = 0x03100009;
constexpr uint32_t kHttpTimedOut = 0x0310000A;
constexpr uint32_t kHttpConnectFailed = 0x0310000B;
constexpr uint32_t kHttpTlsFailed = 0x0310000C;
constexpr uint32_t kHttpTransferFailed = 0x0310000D;
}  // namespace Code

// 1, or more when ASC_TEST_SLOW is set (valgrind): scales time-outs and thread counts.
int SlowFactor();

// Short time-outs, so that every fault case ends soon.
Http::Client::Settings QuickSettings();

// The outcome of one exported call: the handle decoded and freed.
struct Outcome {
  bool failed = false;
  std::string bytes;  // the serialized error as returned
  AccountServer::DecodedError error;

  std::vector<uint32_t> Codes() const;
  // The whole chain as text, for failure messages.
  std::string Text() const;
};
Outcome Take(AccountServer_Error* handle);

AccountServer_InfoQuery InfoQuery(const std::string& baseUrl, const std::string& id,
                                  const std::string& accessToken = "Bearer good-token");

// A client initialized and running for the test; stopped and uninitialized after it.
class ClientTest : public ::testing::Test {
 protected:
  // Replaces a client started before in the same test.
  void StartClient(const Http::Client::Settings& settings = QuickSettings());
  void TearDown() override;
};

struct LogLine {
  int32_t level = 0;
  std::string module;
  std::string text;
};

// Every liblogging line and trace text while alive (lines go nowhere else then).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Everything captured, one line each.
  std::string All() const;
  // Waits until a line holding text has been captured; false after a long time.
  bool WaitFor(const std::string& text) const;

 private:
  static void OnLine(void* context, const Logging_Line* line);
  static void OnTrace(void* context, const Logging_TraceEvent* event);

  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<LogLine> lines_;
};

}  // namespace IntegrationTest

#endif  // TESTS_INTEGRATION_CLIENT_FIXTURE_H
