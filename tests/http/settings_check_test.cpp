// Text settings that become protocol text or reach libcurl as C strings: a line
// break or NUL in them fails every request with nothing sent, whether the client
// or the session holds it, and the value is never quoted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Answer;
using TestSupport::HttpResponse;
using TestSupport::RawServer;

// Each case spoils one text setting of a client or a session, sends a GET and compares the error
// code, while server_ must see no connection. The fixture's server is both the request's target
// and the proxy, so its one count covers a request sent either way. The table test starts and ends
// a client for each case; the other test changes the proxy of a running client and sends twice on
// one session.
class SettingsCheckTest : public LibHttpTest {
 protected:
  // Stands in for the proxy, so that a value cut short at its NUL would work.
  RawServer server_{Answer(HttpResponse(200, "sent"))};

  std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
};

// The NUL is added as a counted string, because a literal "\0tail" would end at its first byte and
// add nothing. WithNul("agent") has 10 bytes, yet reads as plain "agent" to code that takes it as
// a C string.
std::string WithNul(const std::string& value) { return value + std::string(1, '\0') + "tail"; }

TEST_F(SettingsCheckTest, LineBreaksAndNulsInTextSettingsFailEveryRequestWithNothingSent) {
  using Client = Http::Client::Settings;
  using Session = Http::Client::SessionSettings;
  // Paths from the test certificates, so that a value cut at its NUL would name the intended file
  // and the failure cannot be blamed on a made-up path.
  const std::string ca = TestSupport::Certificates().caFile;
  const std::string cert = TestSupport::Certificates().clientCert;
  const std::string key = TestSupport::Certificates().clientKey;
  const std::string proxy = ServerUrl();
  struct Case {
    const char* name;
    // Receives both settings objects but changes just one of them; the other keeps its defaults,
    // which shows which holder's value was refused.
    std::function<void(Client&, Session&)> spoil;
    uint32_t code;
  } const cases[] = {
      {"client User-Agent with CR LF",
       [](Client& c, Session&) { c.userAgent = "agent\r\nX-Injected: 1"; }, Code::kInvalidHeader},
      {"session User-Agent with LF", [](Client&, Session& s) { s.userAgent = "agent\nX: 1"; },
       Code::kInvalidHeader},
      {"User-Agent with NUL", [](Client& c, Session&) { c.userAgent = WithNul("agent"); },
       Code::kInvalidHeader},
      {"client proxy with CR LF",
       [&](Client& c, Session&) { c.proxy = proxy + "\r\nX-Injected: 1"; }, Code::kInvalidSetting},
      {"session proxy with NUL", [&](Client&, Session& s) { s.proxy = WithNul(proxy); },
       Code::kInvalidSetting},
      {"client CA file with NUL", [&](Client& c, Session&) { c.caFile = WithNul(ca); },
       Code::kInvalidSetting},
      {"session CA file with NUL", [&](Client&, Session& s) { s.caFile = WithNul(ca); },
       Code::kInvalidSetting},
      {"certificate file with NUL",
       [&](Client& c, Session&) {
         // Certificate and key are set as a pair, so that the NUL is the one thing wrong with
         // them.
         c.clientCertFile = WithNul(cert);
         c.clientKeyFile = key;
       },
       Code::kInvalidSetting},
      {"key file with NUL",
       [&](Client&, Session& s) {
         s.clientCertFile = cert;
         s.clientKeyFile = WithNul(key);
       },
       Code::kInvalidSetting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client clientSettings;
    Session sessionSettings;
    c.spoil(clientSettings, sessionSettings);
    StartClient(clientSettings);
    SessionPtr session = CreateSession(sessionSettings);
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server_.Port(), "/x"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    // "tail" stands behind the NUL, so finding it would mean that the value was quoted past that
    // point.
    EXPECT_THAT(Message(outcome.error), Not(HasSubstr("tail")));
    EXPECT_THAT(Message(outcome.error), Not(HasSubstr(proxy)));
    HTTP_Client_Uninitialize();
  }
  // The count runs over all the cases, as server_ outlives the loop: a connection made in any one
  // of them fails here.
  EXPECT_EQ(server_.Connections(), 0);
}

TEST_F(SettingsCheckTest, ProxySetAtRunTimeIsCheckedToo) {
  StartClient();
  const std::string bad = ServerUrl() + "\r\nX-Injected: 1";
  // The call is expected to return 0 even for the bad value; the refusal shows in the outcome of
  // the request.
  ASSERT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>(bad.c_str())), 0);
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server_.Port(), "/x"));
  EXPECT_EQ(outcome.error.GetCode(), Code::kInvalidSetting) << Message(outcome.error);
  EXPECT_EQ(server_.Connections(), 0);

  const std::string good = ServerUrl();
  ASSERT_EQ(HTTP_Client_SetProxy(reinterpret_cast<intptr_t>(good.c_str())), 0);
  // The session was created while the bad proxy was set and still has to succeed now, so a proxy
  // fixed at session creation would fail here.
  outcome = Send(*session, MakeRequest(Method::Get, server_.Port(), "/x"));
  EXPECT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
}

}  // namespace
}  // namespace HttpTest
