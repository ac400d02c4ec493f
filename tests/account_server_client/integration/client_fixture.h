// Test support for driving the account server client library through its exported
// interface: a running client per test, decoded error handles.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_CLIENT_FIXTURE_H
#define TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_CLIENT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "error_codes.h"

namespace IntegrationTest {

// The library's codes the tests look for.
namespace Code {
constexpr uint32_t kUnavailable = 0x02950004;
constexpr uint32_t kAccessDenied = 0x02950015;
constexpr uint32_t kNotFoundStatus = 0x0295002E;
constexpr uint32_t kOtherStatus = 0x02950001;
constexpr uint32_t kNotAsExpected = 0x00040011;
constexpr uint32_t kNotJson = 0x02900001;
constexpr uint32_t kOutOfMemory = 0x0000FFF2;
}  // namespace Code
// libhttp's codes.
namespace HttpCode = Http::Library::Code;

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

}  // namespace IntegrationTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_CLIENT_FIXTURE_H
