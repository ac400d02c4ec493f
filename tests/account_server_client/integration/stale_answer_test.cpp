// An answer nobody asked for, left on the kept-alive connection by a sloppy or
// hostile server, never becomes the answer of the library's next call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client_fixture.h"
#include "support/raw_server.h"

namespace IntegrationTest {
namespace {

using std::chrono::milliseconds;
using TestSupport::JsonResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

// Answers every secret query with the secret named after the client id; the first
// connection adds the answer of another query nobody asked for, after unaskedAfter
// (0: in the same write).
RawServer::Script SecretsWithAStaleOne(milliseconds unaskedAfter) {
  auto connections = std::make_shared<std::atomic<int>>(0);
  return [connections, unaskedAfter](Peer& peer) {
    const bool first = connections->fetch_add(1) == 0;
    const std::string unasked = JsonResponse(200, R"({"client_secret":"stale"})");
    SeenRequest request;
    for (bool sentUnasked = !first; peer.ReadRequest(request); sentUnasked = true) {
      const std::string id = request.target.substr(request.target.rfind('/') + 1);
      std::string answer = JsonResponse(200, R"({"client_secret":"secret-of-)" + id + R"("})");
      if (!sentUnasked && unaskedAfter.count() == 0) answer += unasked;
      if (!peer.Write(answer)) return;
      if (!sentUnasked && unaskedAfter.count() > 0) {
        std::this_thread::sleep_for(unaskedAfter);
        if (!peer.Write(unasked)) return;
      }
    }
  };
}

std::string Secret(const std::string& base, const std::string& id) {
  const AccountServer_InfoQuery query = InfoQuery(base, id);
  std::string secret;
  Outcome outcome = Take(AccountServer_Client_GetClientSecret(&query, &secret));
  EXPECT_FALSE(outcome.failed) << outcome.Text();
  return secret;
}

class StaleAnswerTest : public ClientTest {};

TEST_F(StaleAnswerTest, TheNextSecretQueryGetsItsOwnAnswer) {
  struct Case {
    const char* name;
    milliseconds unaskedAfter;
    milliseconds callsApart;
  } const cases[] = {
      {"unasked answer 100 ms later, calls 300 ms apart", milliseconds(100), milliseconds(300)},
      {"unasked answer in the same write, calls back to back", milliseconds(0), milliseconds(0)},
  };
  StartClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(SecretsWithAStaleOne(c.unaskedAfter));
    EXPECT_EQ(Secret(server.BaseUrl(), "c1"), "secret-of-c1");
    std::this_thread::sleep_for(c.callsApart);
    EXPECT_EQ(Secret(server.BaseUrl(), "c2"), "secret-of-c2");
    EXPECT_EQ(Secret(server.BaseUrl(), "c3"), "secret-of-c3");
  }
}

}  // namespace
}  // namespace IntegrationTest
