// The server process: its first line, stopping on signals, bad use, the sample seed and TLS.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "server_process.h"

namespace LocalServerTest {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test's files, removed afterwards.
class TempDir {
 public:
  // mkdtemp creates the directory and writes the chosen name over the six X's in place, so it
  // needs a writable buffer and `pattern` holds the real path afterwards. On failure the path
  // stays empty.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "asc-local-server-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the whole test program. The tests declare this object before their server, so the server is
  // destroyed first and its files go afterwards.
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // This builds a path and creates nothing, which is why the tests can also use it to name files
  // that are missing.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Both signals get a server of their own, which has to answer a request before it is stopped. Exit
// code 0 means that the signal was handled, as its default action would kill the process.
TEST(ServerProcessTest, StopsCleanlyOnSigtermAndSigint) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ServerProcess server({"--quiet", "--seed", ASC_LOCAL_SERVER_TEST_SEED});
    // regex_match has to cover the whole line, so extra text fails. The port is left open because
    // none was asked for.
    EXPECT_TRUE(std::regex_match(server.FirstLine(),
                                 std::regex("listening on http://127\\.0\\.0\\.1:[0-9]+")))
        << server.FirstLine();
    httplib::Client client("127.0.0.1", server.Port());
    ASSERT_TRUE(client.Get("/api/account_server/v2/tenants/t1", Bearer(kSeedToken)));
    EXPECT_EQ(server.StopWith(signal), 0);
  }
}

TEST(ServerProcessTest, StopsWhileARequestWaitsInAScriptedDelay) {
  // Without --enable-faults the server answers /_faults with 404, and the delay could not be set
  // up.
  ServerProcess server({"--quiet", "--enable-faults", "--seed", ASC_LOCAL_SERVER_TEST_SEED});
  httplib::Client control("127.0.0.1", server.Port());
  // 600000 ms are ten minutes, so a server that sat out the delay before stopping would hold up
  // the test noticeably.
  ASSERT_TRUE(
      control.Post("/_faults", R"({"action":"delay","delay_ms":600000})", "application/json"));
  // The request blocks until it is answered, so it needs its own thread and client.
  // std::launch::async matters: a deferred call would not start before get(), and the loop below
  // would wait for its request forever.
  auto delayed = std::async(std::launch::async, [&server] {
    httplib::Client client("127.0.0.1", server.Port());
    return client.Get("/api/account_server/v2/tenants/t1", Bearer(kSeedToken));
  });
  while (JsonOf(control.Get("/_stats")->body)["total"].asInt() == 0) std::this_thread::yield();
  // The loop above ends once the server has counted a request, so the signal arrives after the
  // delayed one has come in.
  EXPECT_EQ(server.StopWith(SIGTERM), 0);
  // The outcome of the request is left open, since the server stops under it. get() waits for the
  // thread, which holds a reference to `server`.
  delayed.get();
}

TEST(ServerProcessTest, BadUseExitsWithCode2AndPrintsNoListeningLine) {
  TempDir dir;
  const std::string bad_seed = dir.File("bad_seed.json");
  std::ofstream(bad_seed) << R"({"tokens": "not a list"})";
  const std::vector<std::vector<std::string>> uses = {
      {"--bogus"},
      {"--port", "65536"},
      {"--port", "x"},
      {"--tls-cert", "cert.pem"},
      {"extra"},
      {"--seed", dir.File("missing.json")},
      {"--seed", bad_seed},
      {"--pid-file", ""},
      {"--url-file", dir.File("no-such-directory/url")},
      {"--pid-file", dir.File("no-such-directory/pid")},
      {"--capacity", "0"},
      {"--capacity", "fast"},
      {"--capacity", "10:"},
      {"--capacity", "10:-1"},
      {"--capacity", "10:5000"},
      {"--capacity", "5000"},  // its default queue, 5000, is more than the threads can hold
      {"--metrics-file", dir.File("no-such-directory/metrics")},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.back());
    ServerProcess server(use);
    ASSERT_EQ(server.FirstLine(), "");  // a running server would not exit by itself
    EXPECT_EQ(server.WaitForExit(), 2);
  }
}

// A fixture can wait for --url-file instead of reading the first line: it appears whole,
// holds the URL of that line, and goes when the server stops; --pid-file holds the pid
// a fixture stops it by.
TEST(ServerProcessTest, PidAndUrlFilesExistWhileItListens) {
  TempDir dir;
  const std::string pid_file = dir.File("server.pid");
  const std::string url_file = dir.File("server.url");
  ServerProcess server({"--quiet", "--pid-file", pid_file, "--url-file", url_file});
  ASSERT_NE(server.Port(), 0) << server.FirstLine();
  std::ifstream url_stream(url_file);
  std::string url;
  // The file is read without waiting or trying again, so it must be complete by the time the port
  // is known.
  ASSERT_TRUE(std::getline(url_stream, url)) << "no URL file";
  EXPECT_EQ("listening on " + url, server.FirstLine());
  httplib::Client client(url);
  ASSERT_TRUE(client.Get("/api/account_server/v2/tenants/tenant-1", Bearer("demo-access-token")));
  std::ifstream pid_stream(pid_file);
  pid_t pid = 0;
  ASSERT_TRUE(pid_stream >> pid) << "no pid file";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(pid_file).parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"server.pid", "server.url"}))
      << "a temporary file was left";
  // The signal goes to the pid from the file and not through StopWith, so the exit that follows
  // proves that the file names this server.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(server.WaitForExit(), 0) << "the pid file names another process";
  // The files are looked for after the process has ended; checking earlier would race with their
  // removal.
  EXPECT_FALSE(fs::exists(pid_file));
  EXPECT_FALSE(fs::exists(url_file));
}

TEST(ServerProcessTest, PortInUseExitsWithCode1) {
  ServerProcess first({"--quiet"});
  ASSERT_NE(first.Port(), 0);
  // `first` is still running and holds the port. Code 1 sets this failure apart from bad use,
  // which gives 2.
  ServerProcess second({"--quiet", "--port", std::to_string(first.Port())});
  ASSERT_EQ(second.FirstLine(), "") << "two servers share one port";
  EXPECT_EQ(second.WaitForExit(), 1);
}

TEST(ServerProcessTest, SampleSeedIsBuiltInAndFaultControlsAreOffByDefault) {
  ServerProcess server({"--quiet"});
  httplib::Client client("127.0.0.1", server.Port());
  const auto tenant =
      client.Get("/api/account_server/v2/tenants/tenant-1", Bearer("demo-access-token"));
  ASSERT_TRUE(tenant);
  EXPECT_EQ(tenant->status, 200);
  EXPECT_EQ(JsonOf(tenant->body)["name"].asString(), "Demo Tenant");
  // The request is answered, but with 404: the fault controls do not exist unless --enable-faults
  // is given.
  const auto faults = client.Post("/_faults", R"({"action":"drop"})", "application/json");
  ASSERT_TRUE(faults);
  EXPECT_EQ(faults->status, 404);
}

TEST(ServerProcessTest, ServesHttpsWithTheGivenCertificate) {
  TempDir dir;
  const std::string cert = dir.File("cert.pem");
  const std::string key = dir.File("key.pem");
  // -nodes leaves the key without a passphrase, so the server can load it unattended.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
  ServerProcess server({"--quiet", "--tls-cert", cert, "--tls-key", key});
  EXPECT_TRUE(std::regex_match(server.FirstLine(),
                               std::regex("listening on https://127\\.0\\.0\\.1:[0-9]+")))
      << server.FirstLine();
  httplib::SSLClient client("127.0.0.1", server.Port());
  // The certificate is signed by its own key and no authority vouches for it, so verification
  // would refuse the connection.
  client.enable_server_certificate_verification(false);
  const auto tenant =
      client.Get("/api/account_server/v2/tenants/tenant-1", Bearer("demo-access-token"));
  ASSERT_TRUE(tenant) << httplib::to_string(tenant.error());
  EXPECT_EQ(tenant->status, 200);
}

TEST(ServerProcessTest, UnreadableTlsFilesExitWithCode2) {
  TempDir dir;
  // Both options are given so that the check for a missing half of the pair passes and reading the
  // files is what fails.
  ServerProcess server({"--tls-cert", dir.File("none.pem"), "--tls-key", dir.File("none.key")});
  ASSERT_EQ(server.FirstLine(), "");  // a running server would not exit by itself
  EXPECT_EQ(server.WaitForExit(), 2);
}

}  // namespace
}  // namespace LocalServerTest
