// A test fixture that shares one running local server (seeded from test_seed.json, faults
// enabled) between the tests of a suite, and small helpers for talking to it.
#ifndef TESTS_TOOLS_LOCAL_SERVER_SERVER_FIXTURE_H
#define TESTS_TOOLS_LOCAL_SERVER_SERVER_FIXTURE_H

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "server_process.h"

namespace LocalServerTest {

inline const char kApi[] = "/api/account_server/v2";
inline const char kSeedToken[] = "seed-token";

inline httplib::Headers Bearer(const std::string& token) {
  return {{"Authorization", "Bearer " + token}};
}

// The body as JSON; null when it is not JSON.
inline Json::Value JsonOf(const std::string& body) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  if (!reader->parse(body.data(), body.data() + body.size(), &value, nullptr)) return {};
  return value;
}

class LocalServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--seed", ASC_LOCAL_SERVER_TEST_SEED, "--enable-faults", "--quiet"});
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_NE(server_->Port(), 0) << "the server did not start: " << server_->FirstLine();
    ASSERT_TRUE(Client().Delete("/_faults")) << "the server does not answer";
    ASSERT_TRUE(Client().Delete("/_stats"));
  }

 public:
  // A client that sends paths exactly as given, so that tests choose the encoding.
  static httplib::Client Client() {
    httplib::Client client("127.0.0.1", server_->Port());
    client.set_url_encode(false);
    return client;
  }

 protected:
  static inline std::unique_ptr<ServerProcess> server_;
};

}  // namespace LocalServerTest

#endif  // TESTS_TOOLS_LOCAL_SERVER_SERVER_FIXTURE_H
