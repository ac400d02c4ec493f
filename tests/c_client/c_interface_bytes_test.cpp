// A failure of the library reaches a C host as exactly what a C++ host gets: the same
// serialized bytes and the same text; and a C retry filter sees the chain the C++
// filter sees, record by record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account_server/c_client.h"
#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "account_server_client/integration/local_server_process.h"
#include "support/raw_server.h"

namespace {

const char kSeed[] = R"({"tokens": ["bytes-token"],
  "tenants": {"t1": {"name": "One", "parent_id": ""}}})";

class CInterfaceBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.BaseUrl().empty());
    asc_settings settings;
    asc_settings_init(&settings);
    ASSERT_EQ(asc_initialize(&settings), nullptr);
    ASSERT_EQ(asc_run(), nullptr);
  }
  void TearDown() override {
    asc_error_free(asc_stop());
    asc_uninitialize();
  }

  std::vector<uint8_t> CxxBytes(const AccountServer_InfoQuery& query, std::string& text) {
    AccountServer_TenantInfo tenant;
    AccountServer_Error* error = AccountServer_Client_GetTenantInfo(&query, &tenant);
    EXPECT_NE(error, nullptr);
    std::vector<uint8_t> bytes(AccountServer_SerializeError(error, nullptr, 0));
    AccountServer_SerializeError(error, bytes.data(), static_cast<uint32_t>(bytes.size()));
    text = AccountServer::FormatDecodedError(AccountServer::DecodeError(error));
    AccountServer_DeleteError(error);
    return bytes;
  }

  std::vector<uint8_t> CBytes(const asc_info_query& query, std::string& text) {
    asc_tenant_info tenant;
    asc_error* error = asc_get_tenant_info(&query, &tenant);
    EXPECT_NE(error, nullptr);
    std::vector<uint8_t> bytes(asc_error_serialize(error, nullptr, 0));
    asc_error_serialize(error, bytes.data(), bytes.size());
    text = asc_error_text(error);
    asc_error_free(error);
    return bytes;
  }

  IntegrationTest::LocalServerProcess server_{kSeed};
};

TEST_F(CInterfaceBytes, FailuresAreTheBytesAndTextOfTheCxxInterface) {
  struct Case {
    const char* id;
    const char* token;
  } cases[] = {{"missing", "bytes-token"}, {"t1", "wrong-token"}, {"t1", "bytes-token"}};
  // A transport failure whose text does not change from call to call (a refused
  // connection's says how many milliseconds it took).
  TestSupport::RawServer notHttp(TestSupport::WriteThenClose("SSH-2.0-OpenSSH\r\n\r\n"));
  for (const Case& c : cases) {
    const bool transport = std::string(c.id) == "t1" && std::string(c.token) == "bytes-token";
    const std::string baseUrl = transport ? notHttp.BaseUrl() : server_.BaseUrl();
    AccountServer_InfoQuery cxxQuery{baseUrl, c.id, c.token, {}};
    asc_info_query cQuery{};
    cQuery.base_url = baseUrl.c_str();
    cQuery.id = c.id;
    cQuery.access_token = c.token;
    std::string cxxText;
    std::string cText;
    const std::vector<uint8_t> cxx = CxxBytes(cxxQuery, cxxText);
    EXPECT_EQ(CBytes(cQuery, cText), cxx) << c.id << " " << c.token;
    EXPECT_EQ(cText, cxxText);
    EXPECT_FALSE(cxx.empty());
  }
}

// The C filter's error against the Common::Error a C++ filter receives for the same
// failure (a 404 status error): same records, codes, sites, messages, parameters.
TEST_F(CInterfaceBytes, AFilterSeesTheChainOfTheCxxFilter) {
  std::vector<uint8_t> seenByC;
  asc_info_query cQuery{};
  cQuery.base_url = server_.BaseUrl().c_str();
  cQuery.id = "missing";
  cQuery.access_token = "bytes-token";
  cQuery.retry.filter = [](const asc_error* error, void* user) {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(user);
    bytes.resize(asc_error_serialize(error, nullptr, 0));
    asc_error_serialize(error, bytes.data(), bytes.size());
    return 0;
  };
  cQuery.retry.filter_user = &seenByC;
  asc_tenant_info tenant;
  asc_error_free(asc_get_tenant_info(&cQuery, &tenant));

  std::vector<std::u16string> cxxMessages;
  std::vector<uint32_t> cxxCodes;
  std::vector<uint64_t> cxxSites;
  AccountServer_InfoQuery cxxQuery{server_.BaseUrl(), "missing", "bytes-token", {}};
  cxxQuery.retry.shouldRetry = [&](const Common::Error& error) {
    for (const Common::ErrorRecord* r = error.GetHead(); r != nullptr; r = r->next) {
      std::u16string message;
      r->ops->message(message, r);
      cxxMessages.push_back(message);
      cxxCodes.push_back(r->code);
      cxxSites.push_back(r->site);
    }
    return false;
  };
  AccountServer_TenantInfo cxxTenant;
  AccountServer_DeleteError(AccountServer_Client_GetTenantInfo(&cxxQuery, &cxxTenant));

  const AccountServer::DecodedError decoded =
      AccountServer::DecodeError(seenByC.data(), seenByC.size());
  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.records.size(), cxxCodes.size());
  ASSERT_FALSE(cxxCodes.empty());
  EXPECT_EQ(decoded.records[0].code, 0x0247000Du);  // the 404 status error
  for (size_t i = 0; i < cxxCodes.size(); ++i) {
    EXPECT_EQ(decoded.records[i].code, cxxCodes[i]);
    EXPECT_EQ(decoded.records[i].site, cxxSites[i]);
    // The messages here are ASCII, so unit-for-byte is their UTF-8.
    EXPECT_EQ(decoded.records[i].message,
              std::string(cxxMessages[i].begin(), cxxMessages[i].end()));
  }
  const AccountServer::ErrorParameter* status = decoded.records[0].Find("status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->number, 404u);
}

}  // namespace
