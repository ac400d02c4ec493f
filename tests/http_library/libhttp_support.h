// Test support for driving libhttp through its C interface: client set-up, one
// send with its completions counted, readers for error records and for the
// serialized bytes of error handles.
#ifndef TESTS_HTTP_LIBRARY_LIBHTTP_SUPPORT_H
#define TESTS_HTTP_LIBRARY_LIBHTTP_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/http_library.h"
#include "test_objects.h"

namespace HttpTest {

// libhttp's codes, as documented for hosts.
namespace Code {
constexpr uint32_t kNotInitialized = 0x03100001;
constexpr uint32_t kAlreadyRunning = 0x03100002;
constexpr uint32_t kNotRunning = 0x03100003;
constexpr uint32_t kStopped = 0x03100004;
constexpr uint32_t kInvalidHeader = 0x03100005;
constexpr uint32_t kInvalidUrl = 0x03100006;
constexpr uint32_t kUnsupportedMethod = 0x03100007;
constexpr uint32_t kBodyUnreadable = 0x03100008;
constexpr uint32_t kResponseTooLarge = 0x03100009;
constexpr uint32_t kTimedOut = 0x0310000A;
constexpr uint32_t kConnectFailed = 0x0310000B;
constexpr uint32_t kTlsFailed = 0x0310000C;
constexpr uint32_t kTransferFailed = 0x0310000D;
}  // namespace Code

// Counts completions and keeps the last outcome.
class CompletionRecorder : public Http::Async::ActionHandler {
 public:
  void OnComplete(const Common::Error& error) override;
  int Count() const;
  Common::Error Error() const;

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  Common::Error error_;
};

struct Outcome {
  int completions = 0;  // counted when Send returned
  Common::Error error;
  std::unique_ptr<Http::Response> response;
};

using SessionPtr = std::unique_ptr<Http::Client::Session, void (*)(Http::Client::Session*)>;
SessionPtr CreateSession(const Http::Client::SessionSettings& settings = {});

Outcome Send(Http::Client::Session& session, std::unique_ptr<TestRequest> request);

std::string BodyText(const Http::Response& response);
std::string TextParameter(const Common::Error& error, const char* name);
uint64_t NumberParameter(const Common::Error& error, const char* name);
std::string Message(const Common::Error& error);

// A plain failure record of the tests' own kind.
Common::Error MakeTestError(uint32_t code);

// One record entry of a serialized error.
struct SerializedRecord {
  uint32_t code = 0;
  uint64_t site = 0;
  std::string message;
  std::map<std::string, std::string> texts;  // type A and W parameters
  std::map<std::string, uint64_t> numbers;   // type N parameters
  std::vector<std::string> order;            // parameter names as written
};

// Decodes all of HTTP_SerializeError's bytes; fails the test on malformed data.
std::vector<SerializedRecord> DecodeHandle(const HTTP_Error* handle);

// Initializes (and runs, unless told not to) the client; uninitializes after the test.
class LibHttpTest : public ::testing::Test {
 protected:
  void StartClient(const Http::Client::Settings& settings = {}, bool run = true);
  void TearDown() override;
};

}  // namespace HttpTest

#endif  // TESTS_HTTP_LIBRARY_LIBHTTP_SUPPORT_H
