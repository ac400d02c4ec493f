// Proxies: the request line in absolute form must reach the proxy, from the
// client's setting, from HTTP_Client_SetProxy at run time, or from the session.
#include <gtest/gtest.h>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Answer;
using TestSupport::HttpResponse;
using TestSupport::RawServer;

// Sends one GET per call towards an origin server and tells from the body which server answered.
// Proxy and origin are both local servers with different fixed answers, so "from proxy" shows that
// the request took the detour. The tests set the proxy in the client's settings, at run time or in
// the session's settings, then call SendAndGetBody. Two of them also compare the recorded request
// line with the absolute form that a proxy needs to find the target.
class ProxyTest : public LibHttpTest {
 protected:
  // The proxy answers itself, so the origin need not exist.
  RawServer proxy_{Answer(HttpResponse(200, "from proxy"))};
  RawServer origin_{Answer(HttpResponse(200, "from origin"))};

  std::string ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(proxy_.Port()); }

  std::string SendAndGetBody(const Http::Client::SessionSettings& settings = {}) {
    SessionPtr session = CreateSession(settings);
    Outcome outcome = Send(*session, MakeRequest(Method::Get, origin_.Port(), "/through", "q=1"));
    EXPECT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    return outcome.response ? BodyText(*outcome.response) : std::string();
  }

  std::string AbsoluteRequestLine() const {
    return "GET http://127.0.0.1:" + std::to_string(origin_.Port()) + "/through?q=1 HTTP/1.1";
  }
};

TEST_F(ProxyTest, ClientSettingSendsThroughTheProxy) {
  Http::Client::Settings settings;
  settings.proxy = ProxyUrl();
  StartClient(settings);
  EXPECT_EQ(SendAndGetBody(), "from proxy");
  // Fatal on purpose: the next line indexes the first request.
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].RequestLine(), AbsoluteRequestLine());
  // The right body alone would not show that the origin was left untouched.
  EXPECT_EQ(origin_.Connections(), 0);
}

TEST_F(ProxyTest, SetProxyAppliesAtRunTimeAndAnEmptyValueRemovesIt) {
  StartClient();
  EXPECT_EQ(SendAndGetBody(), "from origin");
  std::string url = ProxyUrl();
  // The address travels as an integer, and url is a local that lives to the end of the test.
  ASSERT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>(url.c_str())), 0);
  EXPECT_EQ(SendAndGetBody(), "from proxy");
  ASSERT_EQ(HTTP_Client_SetProxy(0), 0);
  EXPECT_EQ(SendAndGetBody(), "from origin");
  // Three sends but one request here: the first and the last went past the proxy.
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].RequestLine(), AbsoluteRequestLine());
}

TEST_F(ProxyTest, SessionProxyOverridesTheClients) {
  Http::Client::Settings settings;
  // A send through this address would fail, so a success proves that the session's proxy was used.
  settings.proxy = "http://127.0.0.1:1";  // nobody there
  StartClient(settings);
  Http::Client::SessionSettings sessionSettings;
  sessionSettings.proxy = ProxyUrl();
  EXPECT_EQ(SendAndGetBody(sessionSettings), "from proxy");
}

}  // namespace
}  // namespace HttpTest
