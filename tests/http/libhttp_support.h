// Test support for driving libhttp through its C interface: client set-up, one
// send with its completions counted, readers for error records and for the
// serialized bytes of error handles.
#ifndef TESTS_HTTP_LIBHTTP_SUPPORT_H
#define TESTS_HTTP_LIBHTTP_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "error_codes.h"
#include "http/http_library.h"
#include "support/error_chain.h"
#include "test_objects.h"

namespace HttpTest {

namespace Code = Http::Library::Code;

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

using TestSupport::DecodedRecord;

// Decodes all of HTTP_SerializeError's bytes; fails the test on malformed data.
std::vector<DecodedRecord> DecodeHandle(const HTTP_Error* handle);

// Initializes (and runs, unless told not to) the client; uninitializes after the test.
class LibHttpTest : public ::testing::Test {
 protected:
  void StartClient(const Http::Client::Settings& settings = {}, bool run = true);
  void TearDown() override;
};

}  // namespace HttpTest

#endif  // TESTS_HTTP_LIBHTTP_SUPPORT_H
