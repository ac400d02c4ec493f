// An answer belongs to its request: an answer nobody asked for, left on a
// kept-alive connection, is never handed to the next exchange, and the connection
// it came on is closed instead of being reused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using std::chrono::milliseconds;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;
using TestSupport::TlsFiles;

struct UnaskedCase {
  const char* name;
  milliseconds unaskedAfter;  // 0: in the same write as the answer
  milliseconds callsApart;
  bool tls;
};

// Answers every request with "for <target>". The first connection follows its
// first answer with one nobody asked for, then notes when the client closes it.
class UnaskedAnswerServer {
 public:
  UnaskedAnswerServer(milliseconds unaskedAfter, const TlsFiles* tls)
      : server_([this, unaskedAfter](Peer& peer) { Serve(peer, unaskedAfter); }, tls) {}

  uint16_t Port() const { return server_.Port(); }
  int Connections() const { return server_.Connections(); }
  // Waits (boundedly) until the first connection was closed by the client.
  bool FirstConnectionClosed() const {
    for (int i = 0; i < 200 && !firstClosed_; ++i) std::this_thread::sleep_for(milliseconds(10));
    return firstClosed_;
  }

 private:
  void Serve(Peer& peer, milliseconds unaskedAfter) {
    const bool first = connections_.fetch_add(1) == 0;
    SeenRequest request;
    bool answered = false;
    while (peer.ReadRequest(request)) {
      std::string answer = HttpResponse(200, "for " + request.target);
      const std::string unasked = HttpResponse(200, "unasked");
      if (first && !answered && unaskedAfter.count() == 0) answer += unasked;
      if (!peer.Write(answer)) return;
      if (first && !answered && unaskedAfter.count() > 0) {
        std::this_thread::sleep_for(unaskedAfter);
        if (!peer.Write(unasked)) return;
      }
      answered = true;
    }
    if (first) firstClosed_ = true;
  }

  std::atomic<int> connections_{0};
  std::atomic<bool> firstClosed_{false};
  RawServer server_;  // last: its threads stop before the members they use go
};

class UnaskedAnswerTest : public LibHttpTest {};

TEST_F(UnaskedAnswerTest, AnAnswerNobodyAskedForIsNeverTheNextCallsAnswer) {
  const UnaskedCase cases[] = {
      {"100 ms after the answer, calls 300 ms apart", milliseconds(100), milliseconds(300), false},
      {"100 ms after the answer, calls 1.2 s apart", milliseconds(100), milliseconds(1200), false},
      {"with the answer, calls back to back", milliseconds(0), milliseconds(0), false},
      {"with the answer, calls 300 ms apart", milliseconds(0), milliseconds(300), false},
      {"TLS, 100 ms after the answer", milliseconds(100), milliseconds(300), true},
      {"TLS, with the answer, back to back", milliseconds(0), milliseconds(0), true},
  };
  const TlsFiles tlsFiles{TestSupport::Certificates().serverCert,
                          TestSupport::Certificates().serverKey};
  Http::Client::Settings settings;
  settings.caFile = TestSupport::Certificates().caFile;
  StartClient(settings);
  for (const UnaskedCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnaskedAnswerServer server(c.unaskedAfter, c.tls ? &tlsFiles : nullptr);
    const std::string scheme = c.tls ? "https" : "http";
    SessionPtr session = CreateSession();
    auto get = [&](const std::string& path) {
      return Send(*session, MakeRequest(Method::Get, server.Port(), path, "", scheme));
    };
    Outcome first = get("/a");
    ASSERT_FALSE(first.error.IsFailure()) << Message(first.error);
    EXPECT_EQ(BodyText(*first.response), "for /a");
    std::this_thread::sleep_for(c.callsApart);

    Outcome second = get("/b");
    ASSERT_FALSE(second.error.IsFailure()) << Message(second.error);
    EXPECT_EQ(BodyText(*second.response), "for /b");
    EXPECT_TRUE(server.FirstConnectionClosed());

    // The fresh connection is kept alive as usual; the stale one is never picked.
    Outcome third = get("/c");
    ASSERT_FALSE(third.error.IsFailure()) << Message(third.error);
    EXPECT_EQ(BodyText(*third.response), "for /c");
    EXPECT_EQ(server.Connections(), 2);
  }
}

}  // namespace
}  // namespace HttpTest
