// A long-running host against a server that closes every kept-alive connection
// again and again: nginx reloaded every second while 32 host threads call. Every
// call succeeds, and the process's memory stays where the warm-up left it (the
// figures are printed; a sanitizer or valgrind run checks the calls only).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client_fixture.h"
#include "support/child_process.h"
#include "support/forked_child.h"

namespace IntegrationTest {
namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr char kTenantAnswer[] = R"({"name":"Tenant One","parent_id":"root"})";

bool MemoryJudged() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  return SlowFactor() == 1;
#endif
}

// A figure of /proc/self/status in KiB, such as VmRSS (resident now).
long StatusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  }
  return 0;
}

// nginx on 127.0.0.1 answering the tenant query, in a directory of its own; its
// master reloads on SIGHUP, which closes every kept-alive connection.
class Nginx {
 public:
  explicit Nginx(uint16_t port) : dir_(TestSupport::TemporaryPath("asc-reload-storm")) {
    std::system(("mkdir -p " + dir_).c_str());
    std::ofstream(dir_ + "/nginx.conf")
        << "worker_processes 1;\ndaemon off;\nmaster_process on;\npid " << dir_
        << "/nginx.pid;\nerror_log " << dir_ << "/error.log warn;\n"
        << "events { worker_connections 1024; }\n"
        << "http {\n  access_log off;\n  keepalive_timeout 300s;\n"
        << "  keepalive_requests 100000000;\n  client_body_temp_path " << dir_ << ";\n"
        << "  proxy_temp_path " << dir_ << ";\n  fastcgi_temp_path " << dir_ << ";\n"
        << "  uwsgi_temp_path " << dir_ << ";\n  scgi_temp_path " << dir_ << ";\n"
        << "  server {\n    listen 127.0.0.1:" << port << ";\n"
        << "    location = /api/account_server/v2/tenants/t1 {\n"
        << "      default_type application/json;\n      return 200 '" << kTenantAnswer
        << "';\n    }\n  }\n}\n";
    // The shell says it started, then becomes nginx (the pid file names it too).
    server_ = std::make_unique<TestSupport::ChildProcess>(
        "/bin/sh",
        std::vector<std::string>{
            "-c", "echo started && exec \"$0\" -c \"$1\" -p \"$2\" -e \"$3\" >/dev/null",
            NGINX_COMMAND, dir_ + "/nginx.conf", dir_, dir_ + "/error.log"},
        dir_ + "/stderr.log");
  }
  ~Nginx() {
    // The master ends its workers before it exits; none is left holding our pipes.
    server_->StopWith(SIGTERM);
    server_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }
  // The master's pid once it has written it, or 0.
  pid_t Master() const {
    pid_t pid = 0;
    std::ifstream(dir_ + "/nginx.pid") >> pid;
    return pid;
  }
  void Reload() const {
    if (pid_t master = Master()) kill(master, SIGHUP);
  }

 private:
  std::string dir_;
  std::unique_ptr<TestSupport::ChildProcess> server_;
};

uint16_t FreePort() {
  // Bound and released at once: nothing else on the loopback takes it in between.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

struct StormTally {
  std::atomic<long> calls{0};
  std::atomic<long> failures{0};
  std::atomic<bool> stop{false};
};

void CallUntilStopped(const std::string& baseUrl, StormTally& tally) {
  const AccountServer_InfoQuery query = InfoQuery(baseUrl, "t1");
  while (!tally.stop) {
    AccountServer_TenantInfo tenant;
    Outcome outcome = Take(AccountServer_Client_GetTenantInfo(&query, &tenant));
    ++tally.calls;
    if (outcome.failed) {
      if (tally.failures++ == 0) ADD_FAILURE() << outcome.Text();
    }
  }
}

class ReloadStormTest : public ClientTest {};

TEST_F(ReloadStormTest, CallsSucceedAndMemoryStaysFlatWhileEveryConnectionIsClosedEachSecond) {
  const int kThreads = 32;
  const seconds kWarmUp(5);
  const seconds kStorm(20);
  const uint16_t port = FreePort();
  Nginx nginx(port);
  const auto started = Clock::now();
  while (nginx.Master() == 0 && Clock::now() - started < seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(nginx.Master(), 0) << "nginx did not start";
  StartClient();
  const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port);
  // The first call may find nginx not yet listening.
  AccountServer_InfoQuery query = InfoQuery(baseUrl, "t1");
  for (int attempt = 0; attempt < 100; ++attempt) {
    AccountServer_TenantInfo tenant;
    if (!Take(AccountServer_Client_GetTenantInfo(&query, &tenant)).failed) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  StormTally tally;
  std::vector<std::thread> callers;
  for (int i = 0; i < kThreads; ++i) {
    callers.emplace_back([&] { CallUntilStopped(baseUrl, tally); });
  }
  // Resident memory sampled ten times a second: its highest in the warm-up, and
  // in the storm after it (the kernel's own high-water mark is updated lazily).
  long warmPeak = 0;
  long stormPeak = 0;
  for (seconds elapsed(0); elapsed < kWarmUp + kStorm; elapsed += seconds(1)) {
    for (int sample = 0; sample < 10; ++sample) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      long& peak = elapsed < kWarmUp ? warmPeak : stormPeak;
      peak = std::max(peak, StatusKib("VmRSS"));
    }
    nginx.Reload();
  }
  tally.stop = true;
  for (std::thread& caller : callers) caller.join();
  std::printf(
      "reload storm: %ld calls in %lld s by %d threads, %ld failed; peak resident "
      "%ld KiB in the %lld s warm-up, %ld KiB in the %lld s after it (%+.1f %%)\n",
      tally.calls.load(), static_cast<long long>((kWarmUp + kStorm).count()), kThreads,
      tally.failures.load(), warmPeak, static_cast<long long>(kWarmUp.count()), stormPeak,
      static_cast<long long>(kStorm.count()),
      100.0 * static_cast<double>(stormPeak - warmPeak) / static_cast<double>(warmPeak));
  RecordProperty("calls", std::to_string(tally.calls.load()));
  RecordProperty("peak_growth_kib", std::to_string(stormPeak - warmPeak));
  EXPECT_EQ(tally.failures.load(), 0);
  if (MemoryJudged()) {
    // A leak of a few bytes per call would show as megabytes here.
    EXPECT_LT(stormPeak - warmPeak, 2048) << "KiB of peak resident memory grown after the warm-up";
  }
}

}  // namespace
}  // namespace IntegrationTest
