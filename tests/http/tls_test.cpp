// HTTPS against a cpp-httplib TLS server with a test CA: the peer is verified
// unless the client allows otherwise, and client certificates are presented.
#include <httplib.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libhttp_support.h"
#include "support/child_process.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Certificates;
using TestSupport::TestCertificates;

// A TLS server on 127.0.0.1 answering every GET with "secure".
class TlsServer {
 public:
  explicit TlsServer(bool requireClientCertificate) {
    const TestCertificates& certificates = Certificates();
    EXPECT_TRUE(certificates.made) << "openssl could not make the test certificates";
    server_ = std::make_unique<httplib::SSLServer>(
        certificates.serverCert.c_str(), certificates.serverKey.c_str(),
        requireClientCertificate ? certificates.caFile.c_str() : nullptr);
    server_->Get(".*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secure", "text/plain");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~TlsServer() {
    server_->stop();
    thread_.join();
  }
  bool Valid() const { return server_->is_valid() && port_ > 0; }
  uint16_t Port() const { return static_cast<uint16_t>(port_); }

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
};

class TlsTest : public LibHttpTest {
 protected:
  Outcome Get(const TlsServer& server, const Http::Client::SessionSettings& settings = {}) {
    SessionPtr session = CreateSession(settings);
    return Send(*session, MakeRequest(Method::Get, server.Port(), "/", "", "https"));
  }
};

TEST_F(TlsTest, PeerIsVerifiedUnlessTheClientAllowsOtherwise) {
  struct Case {
    const char* name;
    bool trustTestCa;          // client setting
    bool sessionTrustsTestCa;  // session setting
    bool allowInsecure;
    uint32_t code;
  } const cases[] = {
      {"trusted by the client's CA file", true, false, false, 0},
      {"trusted by the session's CA file", false, true, false, 0},
      {"untrusted certificate refused", false, false, false, Code::kTlsFailed},
      {"untrusted but allowed", false, false, true, 0},
  };
  TlsServer server(false);
  ASSERT_TRUE(server.Valid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Http::Client::Settings settings;
    if (c.trustTestCa) settings.caFile = Certificates().caFile;
    settings.allowInsecureTls = c.allowInsecure;
    StartClient(settings);
    Http::Client::SessionSettings sessionSettings;
    if (c.sessionTrustsTestCa) sessionSettings.caFile = Certificates().caFile;
    Outcome outcome = Get(server, sessionSettings);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
    if (c.code == 0 && outcome.response) {
      EXPECT_EQ(BodyText(*outcome.response), "secure");
    }
    HTTP_Client_Uninitialize();
  }
}

// The sessions of one client share its pooled contexts: a template set up for one
// session's CA file must be set up again for a session with another.
TEST_F(TlsTest, EachSessionIsVerifiedWithItsOwnCaFileOnAReusedContext) {
  TlsServer server(false);
  ASSERT_TRUE(server.Valid());
  StartClient();
  Http::Client::SessionSettings trusting;
  trusting.caFile = Certificates().caFile;
  const struct Step {
    const char* name;
    bool trusts;
    uint32_t code;
  } steps[] = {
      {"without the CA file", false, Code::kTlsFailed},
      {"with it", true, 0},
      {"without it again", false, Code::kTlsFailed},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Outcome outcome = Get(server, step.trusts ? trusting : Http::Client::SessionSettings());
    EXPECT_EQ(outcome.error.GetCode(), step.code) << Message(outcome.error);
  }
  // Closes the kept connection, so that the server need not wait for it to idle out.
  HTTP_Client_Uninitialize();
}

TEST_F(TlsTest, ClientCertificateIsPresentedWhenConfigured) {
  TlsServer server(true);
  ASSERT_TRUE(server.Valid());
  Http::Client::Settings settings;
  settings.caFile = Certificates().caFile;
  StartClient(settings);
  EXPECT_TRUE(Get(server).error.IsFailure()) << "the server wants a client certificate";
  Http::Client::SessionSettings sessionSettings;
  sessionSettings.clientCertFile = Certificates().clientCert;
  sessionSettings.clientKeyFile = Certificates().clientKey;
  Outcome outcome = Get(server, sessionSettings);
  ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
  EXPECT_EQ(BodyText(*outcome.response), "secure");
  // Closes the kept connection, so that the server need not wait for it to idle out.
  HTTP_Client_Uninitialize();
}

// openssl s_server requiring a client certificate of the test CA, in one TLS
// version. In TLS 1.3 it refuses a missing or foreign certificate with an alert
// that arrives after the handshake, on the client's first read.
class CertificateDemandingServer {
 public:
  explicit CertificateDemandingServer(const std::string& version)
      : server_(OPENSSL_COMMAND,
                {"s_server", "-accept", "127.0.0.1:0", "-www", "-no_dhe", "-Verify", "1",
                 "-verify_return_error", version, "-cert", Certificates().serverCert, "-key",
                 Certificates().serverKey, "-CAfile", Certificates().caFile},
                testing::TempDir() + "s_server.log") {}
  // From its "ACCEPT 127.0.0.1:PORT" line; 0 when it did not start.
  uint16_t Port() const {
    const std::string& line = server_.FirstLine();
    const size_t colon = line.rfind(':');
    if (line.rfind("ACCEPT ", 0) != 0 || colon == std::string::npos) return 0;
    return static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
  }

 private:
  TestSupport::ChildProcess server_;
};

TEST_F(TlsTest, ARefusedClientCertificateIsATlsFailureWhenTheAlertComesAfterTheHandshake) {
  ASSERT_TRUE(Certificates().made);
  struct Case {
    const char* name;
    std::string certFile;
    std::string keyFile;
    uint32_t code;
  } const cases[] = {
      {"no certificate", "", "", Code::kTlsFailed},
      {"one from another CA", Certificates().foreignClientCert, Certificates().foreignClientKey,
       Code::kTlsFailed},
      {"one from the trusted CA", Certificates().clientCert, Certificates().clientKey, 0},
  };
  Http::Client::Settings settings;
  settings.caFile = Certificates().caFile;
  StartClient(settings);
  for (const char* version : {"-tls1_3", "-tls1_2"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(version) + ", " + c.name);
      CertificateDemandingServer server(version);
      ASSERT_NE(server.Port(), 0) << "openssl s_server did not start";
      Http::Client::SessionSettings sessionSettings;
      sessionSettings.clientCertFile = c.certFile;
      sessionSettings.clientKeyFile = c.keyFile;
      SessionPtr session = CreateSession(sessionSettings);
      Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/", "", "https"));
      EXPECT_EQ(outcome.error.GetCode(), c.code) << Message(outcome.error);
      // libcurl's own words stay in the message, whatever they are.
      if (c.code != 0) {
        EXPECT_FALSE(TextParameter(outcome.error, "curlError").empty());
      }
    }
  }
}

}  // namespace
}  // namespace HttpTest
