// Test fixture of the REST client tests: an initialized client over the fake HTTP
// library, captured log lines, and the check that every session created was
// deleted exactly once.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_REST_REST_FIXTURE_H
#define TESTS_ACCOUNT_SERVER_CLIENT_REST_REST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "error_bytes.h"
#include "logging/logging.h"
#include "support/log_capture.h"

namespace RestTest {

constexpr char kBase[] = "http://as.test";
constexpr char kRestApiFile[] = "enterprise/common/account_server/rest_api_impl";
constexpr uint64_t kRestApiHigh = 0x6D1E8D88ULL << 32;

// The site code of line in the rest_api_impl family.
constexpr uint64_t RestSite(uint32_t line) { return kRestApiHigh | (0x9CD9ED8C - 96 + line); }

using TestSupport::CapturedLine;

using Headers = std::map<std::string, std::string>;

// A transport failure as the fake HTTP library reports it.
FakeHttp::Reply Unreachable();

class RestFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::vector<FakeHttp::SentRequest> Requests();
  // Sessions created minus deletions so far (0 when every session was deleted once).
  static int UndeletedSessions();
  static Headers HeadersOf(const FakeHttp::SentRequest& request);
  std::vector<CapturedLine> Lines();

  // The only request sent since SetUp (fails the test if there is another count).
  static FakeHttp::SentRequest OnlyRequest();

  AccountServer_InfoQuery Query(const std::string& id = "t1") const;

 private:
  static void OnLine(void* context, const Logging_Line* line);

  std::mutex mutex_;
  std::vector<CapturedLine> lines_;
};

// Checks a decoded record: code, site line and function in the rest_api_impl family.
void ExpectRestRecord(const DecodedRecord& record, uint32_t code, uint32_t line,
                      const std::string& function);

}  // namespace RestTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_REST_REST_FIXTURE_H
