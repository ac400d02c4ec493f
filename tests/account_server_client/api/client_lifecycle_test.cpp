// The client lifecycle through the exported functions, over the fake libhttp.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/fake_http/fake_http.h"
#include "account_server_client/http_objects/error_bytes_builder.h"

namespace {

std::vector<uint8_t> TakeBytes(AccountServer_Error* handle) {
  std::vector<uint8_t> bytes(AccountServer_SerializeError(handle, nullptr, 0));
  AccountServer_SerializeError(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
  AccountServer_DeleteError(handle);
  return bytes;
}

std::vector<uint8_t> NotInitializedBytes(uint32_t siteLow, const char* function, uint64_t line) {
  return HttpObjectsTest::ErrorBytesBuilder()
      .Version()
      .Entry(0x02950003, (uint64_t{0xD48EC087} << 32) | siteLow, "Not initialized.")
      .Narrow("$module", "account_server_client_glx_40618")
      .Narrow("$file", "enterprise/common/account_server/dll/api")
      .Narrow("$func", function)
      .Num("$line", line)
      .EndEntry()
      .Bytes();
}

Http::Client::Settings HostSettings() {
  Http::Client::Settings settings;
  settings.maxResponseBodyMiB = 3;
  settings.allowInsecureTls = true;
  settings.caFile = "ca";
  settings.proxy = "http://p:1";
  settings.connectTimeoutSeconds = 4;
  settings.connectionAttempts = 5;
  settings.poolSize = 999;
  settings.userAgent = "ua";
  settings.requestTimeoutSeconds = 6;
  settings.clientCertFile = "cert";
  settings.clientKeyFile = "key";
  return settings;
}

class ClientLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeHttp::Reset(); }
  void TearDown() override {
    AccountServer_Client_Uninitialize();
    FakeHttp::Reset();
  }
};

TEST_F(ClientLifecycleTest, RunAndStopWithoutInstanceGiveTheNotInitializedBytes) {
  EXPECT_EQ(TakeBytes(AccountServer_Client_Run()),
            NotInitializedBytes(0x82375702, "AccountServer_Client_Run", 89));
  EXPECT_EQ(TakeBytes(AccountServer_Client_Stop()),
            NotInitializedBytes(0x82375709, "AccountServer_Client_Stop", 96));
  EXPECT_EQ(FakeHttp::GetCalls().run, 0);
}

TEST_F(ClientLifecycleTest, NullSettingsCreateNothing) {
  AccountServer_Client_Initialize(nullptr);
  EXPECT_TRUE(FakeHttp::GetCalls().initialize.empty());
  EXPECT_EQ(TakeBytes(AccountServer_Client_Run()),
            NotInitializedBytes(0x82375702, "AccountServer_Client_Run", 89));
}

TEST_F(ClientLifecycleTest, SettingsArriveUnchangedExceptThePoolSize) {
  const Http::Client::Settings host = HostSettings();
  AccountServer_Client_Initialize(&host);
  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  ASSERT_EQ(calls.initialize.size(), 1u);
  const Http::Client::Settings& seen = calls.initialize[0];
  EXPECT_EQ(seen.maxResponseBodyMiB, 3);
  EXPECT_TRUE(seen.allowInsecureTls);
  EXPECT_EQ(seen.caFile, "ca");
  EXPECT_EQ(seen.proxy, "http://p:1");
  EXPECT_EQ(seen.connectTimeoutSeconds, 4);
  EXPECT_EQ(seen.connectionAttempts, 5);
  EXPECT_EQ(seen.poolSize, 64);
  EXPECT_EQ(seen.userAgent, "ua");
  EXPECT_EQ(seen.requestTimeoutSeconds, 6);
  EXPECT_EQ(seen.clientCertFile, "cert");
  EXPECT_EQ(seen.clientKeyFile, "key");
}

TEST_F(ClientLifecycleTest, SecondInitializeIsIgnored) {
  Http::Client::Settings first;
  first.userAgent = "first";
  Http::Client::Settings second;
  second.userAgent = "second";
  AccountServer_Client_Initialize(&first);
  AccountServer_Client_Initialize(&second);
  const FakeHttp::Calls calls = FakeHttp::GetCalls();
  ASSERT_EQ(calls.initialize.size(), 1u);
  EXPECT_EQ(calls.initialize[0].userAgent, "first");
  EXPECT_EQ(calls.uninitialize, 0);
  EXPECT_EQ(AccountServer_Client_Run(), nullptr) << "the first instance goes on";
}

TEST_F(ClientLifecycleTest, UninitializeTwiceUninitializesOnce) {
  const Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_Client_Uninitialize();
  AccountServer_Client_Uninitialize();
  EXPECT_EQ(FakeHttp::GetCalls().uninitialize, 1);
}

TEST_F(ClientLifecycleTest, InitializeAgainAfterUninitializeMakesAFreshInstance) {
  const Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_Client_Uninitialize();
  AccountServer_Client_Initialize(&settings);
  EXPECT_EQ(FakeHttp::GetCalls().initialize.size(), 2u);
  EXPECT_EQ(AccountServer_Client_Run(), nullptr);
}

TEST_F(ClientLifecycleTest, ThrowingInitializeLeavesNoInstance) {
  FakeHttp::SetInitializeThrows(true);
  const Http::Client::Settings settings;
  EXPECT_THROW(AccountServer_Client_Initialize(&settings), std::runtime_error);
  EXPECT_EQ(TakeBytes(AccountServer_Client_Run()),
            NotInitializedBytes(0x82375702, "AccountServer_Client_Run", 89));
  AccountServer_Client_Uninitialize();
  EXPECT_EQ(FakeHttp::GetCalls().uninitialize, 0);
}

TEST_F(ClientLifecycleTest, RunAndStopErrorsReachTheHostAsTheirBytes) {
  const std::vector<uint8_t> bytes = HttpObjectsTest::ErrorBytesBuilder()
                                         .Version()
                                         .Entry(0x03100001, 0x1234, "already running")
                                         .Narrow("$module", "libhttp")
                                         .Wide("detail", "\xC3\xA9t\xC3\xA9")
                                         .Narrow("$file", "platform/http/client")
                                         .Num("$line", 12)
                                         .EndEntry()
                                         .Bytes();
  const Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  FakeHttp::PushRunError(bytes);
  FakeHttp::PushStopError(bytes);
  EXPECT_EQ(TakeBytes(AccountServer_Client_Run()), bytes);
  EXPECT_EQ(TakeBytes(AccountServer_Client_Stop()), bytes);
  EXPECT_EQ(AccountServer_Client_Run(), nullptr);
  EXPECT_EQ(FakeHttp::GetCalls().deleteError, 2);
}

}  // namespace
