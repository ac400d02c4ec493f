// No call waits for a person: an encrypted client key must fail the exchange at
// once, even in a process with a terminal, where OpenSSL would otherwise ask for
// its pass phrase there and wait past every time-out. The test runs itself again
// in a child on a pseudo-terminal and gives it a bounded time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "libhttp_support.h"
#include "support/raw_server.h"
#include "support/test_certificates.h"

namespace HttpTest {
namespace {

using Http::Method;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Certificates;
using TestSupport::RawServer;
using TestSupport::TlsFiles;

// Set in the child's environment to the port of the parent's TLS server.
constexpr char kChildPortVariable[] = "ASC_KEY_PROMPT_TEST_PORT";
constexpr char kTestProgram[] = HTTP_LIBRARY_TEST_PROGRAM;
constexpr auto kChildLimit = std::chrono::seconds(10);

struct ChildEnd {
  bool exited = false;  // false: killed after the limit
  int status = 0;
  std::string terminal;  // what the child wrote to its terminal
};

// Reads the child's terminal until it exits or the limit passes, then kills it.
ChildEnd WatchChild(pid_t child, int terminal) {
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &end.status, WNOHANG) == child) {
      end.exited = true;
      break;
    }
    pollfd readable{terminal, POLLIN, 0};
    if (poll(&readable, 1, 50) > 0) {
      char chunk[512];
      ssize_t n = read(terminal, chunk, sizeof(chunk));
      if (n > 0) end.terminal.append(chunk, static_cast<size_t>(n));
    }
  }
  if (!end.exited) {
    kill(child, SIGKILL);
    waitpid(child, &end.status, 0);
  }
  return end;
}

// This test again, in a child whose controlling terminal is a new pty.
ChildEnd RunChildOnATerminal(uint16_t port) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    setenv(kChildPortVariable, std::to_string(port).c_str(), 1);
    // The program by its path: under valgrind /proc/self/exe is valgrind itself.
    execl(kTestProgram, "key_prompt_child", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ChildEnd end;
  if (child < 0) return end;
  end = WatchChild(child, terminal);
  close(terminal);
  return end;
}

class KeyPromptTest : public LibHttpTest {};

TEST_F(KeyPromptTest, AnEncryptedClientKeyFailsAtOnceInsteadOfPrompting) {
  ASSERT_TRUE(Certificates().made) << "openssl could not make the test certificates";
  if (const char* port = std::getenv(kChildPortVariable)) {
    // The child: one HTTPS request with the encrypted key, on a terminal. Its
    // certificates are its own; the key fails before any handshake.
    Http::Client::Settings settings;
    settings.caFile = Certificates().caFile;
    settings.clientCertFile = Certificates().clientCert;
    settings.clientKeyFile = Certificates().encryptedClientKey;
    StartClient(settings);
    SessionPtr session = CreateSession();
    Outcome outcome = Send(
        *session, MakeRequest(Method::Get, static_cast<uint16_t>(atoi(port)), "/", "", "https"));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.GetCode(), Code::kTlsFailed) << Message(outcome.error);
    EXPECT_EQ(NumberParameter(outcome.error, "curlCode"), 58u);  // CURLE_SSL_CERTPROBLEM
    return;
  }
  const TlsFiles tls{Certificates().serverCert, Certificates().serverKey};
  RawServer server(TestSupport::NeverAnswer(), &tls);
  ChildEnd end = RunChildOnATerminal(server.Port());
  ASSERT_TRUE(end.exited) << "the child still waited after 10 s; its terminal showed:\n"
                          << end.terminal;
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.terminal;
  EXPECT_THAT(end.terminal, Not(HasSubstr("pass phrase")));
}

}  // namespace
}  // namespace HttpTest
