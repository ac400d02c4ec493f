// Spawning the server with its standard output on a pipe, so that the first line (which
// names the port) can be read; later output is not expected.
#include "support/server_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// Runs a server program as a child and learns its port from the first line it prints. The
// constructor blocks until that line or end of file arrives. Stopping goes through WaitForExit,
// which reaps the child and resets pid_, so a positive pid_ means a child still to be waited for.
extern char** environ;

namespace TestSupport {
namespace {

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

int PortOf(const std::string& line) {
  const std::size_t colon = line.rfind(':');
  if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) return 0;
  return std::stoi(line.substr(colon + 1));
}

}  // namespace

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& arguments) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> words{binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Unless the parent drops its write end, ReadLine would never see end of file from a child that
  // exits without printing.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + words[0]);
  }
  first_line_ = ReadLine(pipe_fds[0]);
  close(pipe_fds[0]);
  port_ = PortOf(first_line_);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) StopWith(SIGKILL);
}

int ServerProcess::StopWith(int signal) {
  if (pid_ > 0) kill(pid_, signal);
  return WaitForExit();
}

int ServerProcess::WaitForExit() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Cleared so that a later StopWith or the destructor cannot signal a process that reuses the
  // number.
  pid_ = -1;
  if (waited < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL (9) gives 137.
  return 128 + WTERMSIG(status);
}

}  // namespace TestSupport
