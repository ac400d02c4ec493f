// Proxies: the request line in absolute form must reach the proxy, from the
// client's setting, from HTTP_Client_SetProxy at run time, or from the session.
// An HTTPS proxy is verified with the same TLS settings as the origin, and the
// failures that are the proxy's name the proxy, without its credentials.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::Certificates;
using TestSupport::HttpResponse;
using TestSupport::RawServer;
using TestSupport::RefusingPort;
using TestSupport::TlsFiles;

// Two servers with different bodies, so the text that comes back tells which of them answered.
class ProxyTest : public LibHttpTest {
 protected:
  // The proxy answers itself, so the origin need not exist.
  RawServer proxy_{Answer(HttpResponse(200, "from proxy"))};
  // Stands in the request's URL; most tests check that a proxied request leaves it without a
  // single connection.
  RawServer origin_{Answer(HttpResponse(200, "from origin"))};

  std::string ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(proxy_.Port()); }

  std::string SendAndGetBody(const Http::Client::SessionSettings& settings = {}) {
    SessionPtr session = CreateSession(settings);
    Outcome outcome = Send(*session, MakeRequest(Method::Get, origin_.Port(), "/through", "q=1"));
    EXPECT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    // A failed EXPECT does not end the function, and a failed send may have no response, so the
    // pointer is checked before use.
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
  // ASSERT rather than EXPECT, because the next line indexes the first request.
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].RequestLine(), AbsoluteRequestLine());
  EXPECT_EQ(origin_.Connections(), 0);
}

TEST_F(ProxyTest, SetProxyAppliesAtRunTimeAndAnEmptyValueRemovesIt) {
  StartClient();
  EXPECT_EQ(SendAndGetBody(), "from origin");
  // A named string keeps the characters alive while the library reads them through the integer
  // address.
  std::string url = ProxyUrl();
  ASSERT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>(url.c_str())), 0);
  EXPECT_EQ(SendAndGetBody(), "from proxy");
  ASSERT_EQ(HTTP_Client_SetProxy(0), 0);
  EXPECT_EQ(SendAndGetBody(), "from origin");
  // Of the three requests only the middle one may have reached the proxy.
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].RequestLine(), AbsoluteRequestLine());
}

TEST_F(ProxyTest, SessionProxyOverridesTheClients) {
  Http::Client::Settings settings;
  // The client's proxy cannot work, so an answer proves that the session's proxy was used in its
  // place.
  settings.proxy = "http://127.0.0.1:1";  // nobody there
  StartClient(settings);
  Http::Client::SessionSettings sessionSettings;
  sessionSettings.proxy = ProxyUrl();
  EXPECT_EQ(SendAndGetBody(sessionSettings), "from proxy");
}

TEST_F(ProxyTest, HttpsProxyIsVerifiedWithTheSameTlsSettings) {
  struct Case {
    const char* name;
    bool trustTestCa;
    bool allowInsecure;
    // 0 is the code of an outcome without failure.
    uint32_t code;
  } const cases[] = {
      {"private CA in the CA file", true, false, 0},
      {"private CA not trusted", false, false, Code::kTlsFailed},
      {"not trusted but insecure TLS allowed", false, true, 0},
  };
  const TlsFiles tls{Certificates().serverCert, Certificates().serverKey};
  // The origin's URL is plain http, so the only TLS handshake in this test is the one with the
  // proxy, and the result depends on its certificate alone.
  RawServer tlsProxy(Answer(HttpResponse(200, "from TLS proxy")), &tls);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Http::Client::Settings settings;
    settings.proxy = "https://127.0.0.1:" + std::to_string(tlsProxy.Port());
    // Left unset, the test CA is unknown to the client and verification fails, unless
    // allowInsecureTls skips it as in the third case.
    if (c.trustTestCa) settings.caFile = Certificates().caFile;
    settings.allowInsecureTls = c.allowInsecure;
    StartClient(settings);
    SessionPtr session = CreateSession();
    Outcome outcome = Send(*session, MakeRequest(Method::Get, origin_.Port(), "/through"));
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    // The untrusted case ends without a response, so the body is compared only when there is one.
    if (outcome.response) {
      EXPECT_EQ(BodyText(*outcome.response), "from TLS proxy");
    }
    // These settings are handed over at initialization, so each case needs a fresh client.
    HTTP_Client_Uninitialize();
  }
  EXPECT_EQ(origin_.Connections(), 0);
}

// The proxy fails in two ways: nobody accepts the connection, or it answers but refuses the
// tunnel. Both messages must show the proxy's address and neither its user name nor its password.
TEST_F(ProxyTest, FailuresOfTheProxyNameTheProxyWithoutItsCredentials) {
  const std::string deadProxy = "127.0.0.1:" + std::to_string(RefusingPort());
  RawServer refusingTunnel(
      Answer("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"));
  const std::string tunnelProxy = "127.0.0.1:" + std::to_string(refusingTunnel.Port());
  struct Case {
    const char* name;
    std::string proxy;  // with credentials
    std::string named;  // what the message must name
    // Selects the route through the proxy. An http request goes to it in absolute form, while
    // https first asks for a tunnel with CONNECT, and that is what the 407 answer turns down.
    std::string scheme;
    uint32_t code;
  } const cases[] = {
      {"refused connection", "http://proxyuser:Secr3tPw@" + deadProxy, "http://" + deadProxy,
       "http", Code::kConnectFailed},
      {"407 to CONNECT", "http://proxyuser:Secr3tPw@" + tunnelProxy, "http://" + tunnelProxy,
       "https", Code::kTransferFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Http::Client::Settings settings;
    settings.proxy = c.proxy;
    StartClient(settings);
    SessionPtr session = CreateSession();
    Outcome outcome =
        Send(*session, MakeRequest(Method::Get, origin_.Port(), "/through", "", c.scheme));
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    const std::string message = Message(outcome.error);
    // The named address is the configured one with "proxyuser:Secr3tPw@" cut out, so the
    // credentials must be removed without losing the scheme, host or port.
    EXPECT_THAT(message, HasSubstr("the proxy " + c.named));
    EXPECT_THAT(message, Not(HasSubstr("Secr3tPw")));
    EXPECT_THAT(message, Not(HasSubstr("proxyuser")));
    // The record's url parameter is a separate text from the message, so it is checked for the
    // password too.
    EXPECT_THAT(TextParameter(outcome.error, "url"), Not(HasSubstr("Secr3tPw")));
    HTTP_Client_Uninitialize();
  }
  // A failing proxy must not make the client fall back to a direct connection.
  EXPECT_EQ(origin_.Connections(), 0);
}

}  // namespace
}  // namespace HttpTest
