// Client lifecycle per test and handle decoding for the integration tests.
#include "client_fixture.h"

#include <cstdlib>

namespace IntegrationTest {

int SlowFactor() {
  const char* slow = std::getenv("ASC_TEST_SLOW");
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
  AccountServer_Client_Uninitialize();
  AccountServer_Client_Initialize(&settings);
  Outcome run = Take(AccountServer_Client_Run());
  ASSERT_FALSE(run.failed) << run.Text();
}

void ClientTest::TearDown() {
  Take(AccountServer_Client_Stop());  // fails harmlessly when a test stopped it already
  AccountServer_Client_Uninitialize();
}

}  // namespace IntegrationTest
