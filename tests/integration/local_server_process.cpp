// posix_spawn with standard output on a pipe, from which the first line (naming the
// address) is read.
#include "local_server_process.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

// Starts the server program with this process's environment and learns its address from the first
// line it prints. The constructor writes the seed file, spawns the child with its standard output
// on a pipe and blocks until a line or the end of the output arrives. The destructor kills the
// child and deletes the seed file.
extern char** environ;

namespace IntegrationTest {
namespace {

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

LocalServerProcess::LocalServerProcess(const std::string& seed) {
  char pattern[] = "/tmp/asc-integration-seed-XXXXXX";
  const int seedFd = mkstemp(pattern);
  if (seedFd < 0) return;
  close(seedFd);
  seedFile_ = pattern;
  // The temporary stream closes at the end of this statement, so the seed is on file before the
  // child starts.
  std::ofstream(seedFile_) << seed;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> words = {LOCAL_SERVER_PROGRAM, "--port", "0", "--seed", seedFile_,
                                    "--enable-faults",    "--quiet"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, ReadLine would never see the end of output from a child
  // that exits silently.
  close(pipeFds[1]);
  const std::string line = pid_ > 0 ? ReadLine(pipeFds[0]) : "";
  close(pipeFds[0]);
  const std::string prefix = "listening on ";
  if (line.rfind(prefix, 0) == 0) {
    baseUrl_ = line.substr(prefix.size());
    port_ = std::stoi(baseUrl_.substr(baseUrl_.rfind(':') + 1));
  }
}

LocalServerProcess::~LocalServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    waitpid(pid_, nullptr, 0);
  }
  if (!seedFile_.empty()) std::remove(seedFile_.c_str());
}

}  // namespace IntegrationTest
