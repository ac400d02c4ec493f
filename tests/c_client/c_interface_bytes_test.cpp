// A failure of the library reaches a C host as exactly what a C++ host gets: the same
// serialized bytes and the same text; a C retry filter sees the chain the C++ filter
// sees, record by record; and its kind is the exit code account-server-client gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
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

// The kinds that once had rules of their own in the C layer, where a transport failure
// the program calls unavailable or an unexpected answer was "other".
TEST_F(CInterfaceBytes, KindsAreTheExitCodesOfTheProgram) {
  TestSupport::RawServer notHttp(TestSupport::WriteThenClose("SSH-2.0-OpenSSH\r\n\r\n"));
  // Answers the first request, then reads the next and closes unanswered: the
  // unregistration that follows on the kept-alive connection is not sent again.
  auto connections = std::make_shared<std::atomic<int>>(0);
  TestSupport::RawServer diesAfterOne([connections](TestSupport::Peer& peer) {
    const bool first = connections->fetch_add(1) == 0;
    TestSupport::SeenRequest request;
    while (peer.ReadRequest(request)) {
      if (first && request.method != "GET") return;
      if (!peer.Write(TestSupport::JsonResponse(200, R"({"name":"n","parent_id":"p"})"))) return;
    }
  });
  const std::string dyingBase = diesAfterOne.BaseUrl();
  asc_info_query query{};
  query.base_url = dyingBase.c_str();
  query.id = "t1";
  query.access_token = "bytes-token";
  asc_tenant_info tenant;
  ASSERT_EQ(asc_get_tenant_info(&query, &tenant), nullptr);
  asc_tenant_info_free(&tenant);
  const asc_unregister_params unregistration{dyingBase.c_str(), "c1", "Bearer b"};
  asc_error* notResent = asc_unregister_auth_client(&unregistration);
  ASSERT_NE(notResent, nullptr);
  EXPECT_EQ(asc_error_get_kind(notResent), ASC_KIND_UNAVAILABLE) << asc_error_text(notResent);
  EXPECT_NE(std::string(asc_error_text(notResent)).find("0x0310000F"), std::string::npos)
      << asc_error_text(notResent);
  EXPECT_NE(std::string(asc_error_message(notResent)).find("the request was not repeated"),
            std::string::npos);
  asc_error_free(notResent);

  const std::string notHttpBase = notHttp.BaseUrl();
  query.base_url = notHttpBase.c_str();
  asc_error* malformed = asc_get_tenant_info(&query, &tenant);
  ASSERT_NE(malformed, nullptr);
  EXPECT_EQ(asc_error_get_kind(malformed), ASC_KIND_UNEXPECTED_ANSWER) << asc_error_text(malformed);
  EXPECT_NE(std::string(asc_error_text(malformed)).find("0x03100010"), std::string::npos)
      << asc_error_text(malformed);
  EXPECT_STREQ(asc_error_message(malformed), "the answer for tenant t1 is not well-formed HTTP");
  asc_error_free(malformed);
}

}  // namespace
