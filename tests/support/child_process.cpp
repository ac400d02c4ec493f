// posix_spawn with close-on-exec pipes, so that one child never holds another's.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts programs with posix_spawn and collects their output and exit status through pipes. Run
// feeds the child its input, reads both output pipes to their end and then waits; ChildProcess
// reads one line in its constructor and leaves the rest to a thread until the child is waited for.
// Both go through Spawn, which builds the argument and environment arrays. The parent's copies of
// the write ends have to be closed before reading, or the end of output would never show.
extern char** environ;

namespace TestSupport {
namespace {

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "ASC_", 4) != 0) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers reach into the strings' own buffers, so texts must outlive the array and stay
  // unchanged until posix_spawn has returned.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Spawns with actions, which it destroys; closes the fds in toClose if it fails.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment,
            posix_spawn_file_actions_t* actions, const std::vector<int>& toClose) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), actions, nullptr, argvPointers.data(),
                                 envpPointers.data());
  posix_spawn_file_actions_destroy(actions);
  if (failed != 0) {
    for (int fd : toClose) close(fd);
    throw std::runtime_error("cannot start " + program + ": " + strerror(failed));
  }
  return pid;
}

// Waits for pid; false when waiting failed.
bool Wait(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Reads both pipes until both are closed.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
  // Both pipes are polled together because a child that fills one while the reader waits on the
  // other would block for good.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so a closed pipe is left out from here on while the
        // other is still read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

int PortOf(const std::string& line) {
  const std::size_t colon = line.rfind(':');
  // Searching from position 0 tests the prefix alone. A URL holds a colon after http too, so the
  // last one is taken: a line ending in ":40123" gives 40123.
  if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) return 0;
  return std::stoi(line.substr(colon + 1));
}

}  // namespace

RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const Redirection& redirection) {
  int inPipe[2];
  int outPipe[2];
  int errPipe[2];
  MakePipe(inPipe);
  MakePipe(outPipe);
  MakePipe(errPipe);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (redirection.input.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  } else {
    // The duplicate at 0 loses the close-on-exec flag, while the pipe's own descriptors close when
    // the program starts.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  }
  if (redirection.outputFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, redirection.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  const pid_t pid = Spawn(program, arguments, environment, &actions,
                          {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]});
  close(inPipe[0]);
  // With an output file the child holds no end of this pipe, so closing it here makes ReadAll see
  // its end at once and leaves result.out empty.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  if (!redirection.input.empty()) {
    // A child that exits unread must not kill the test with SIGPIPE. The input is
    // small enough for the pipe's buffer, so writing cannot wait for the child.
    signal(SIGPIPE, SIG_IGN);
    if (write(inPipe[1], redirection.input.data(), redirection.input.size()) < 0) {
      result.err = "could not write standard input: ";
    }
  }
  // Ends the child's input. It has to come before ReadAll, since a child that reads to the end of
  // its input would otherwise never finish.
  close(inPipe[1]);
  ReadAll(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  if (Wait(pid, status) && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile) {
  int outPipe[2];
  MakePipe(outPipe);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_ = Spawn(program, arguments, {}, &actions, {outPipe[0], outPipe[1]});
  close(outPipe[1]);
  stdoutFd_ = outPipe[0];
  char c = 0;
  while (read(stdoutFd_, &c, 1) == 1 && c != '\n') firstLine_ += c;
  port_ = PortOf(firstLine_);
  drain_ = std::thread([fd = stdoutFd_] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) StopWith(SIGKILL);
}

int ChildProcess::StopWith(int signal) {
  // After a wait pid_ is -1, and kill with -1 would signal every process this user may reach,
  // hence the test.
  if (pid_ > 0) kill(pid_, signal);
  return WaitForExit();
}

int ChildProcess::WaitForExit() {
  if (pid_ <= 0) return -1;
  int status = 0;
  const bool waited = Wait(pid_, status);
  // The number may be given to another process once it has been waited for, so no later call may
  // use it.
  pid_ = -1;
  // The thread still reads stdoutFd_, so it is joined before the close; otherwise it could drain a
  // descriptor that has reused the number.
  if (drain_.joinable()) drain_.join();
  close(stdoutFd_);
  stdoutFd_ = -1;
  if (!waited) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // SIGKILL is 9, so a killed child gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace TestSupport
