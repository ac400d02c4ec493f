// Runs programs for the command-line tests: a finished run with its exit code and
// output, and a long-running child (the local account server) stopped by pid.
#ifndef TESTS_TOOLS_CLI_CHILD_PROCESS_H
#define TESTS_TOOLS_CLI_CHILD_PROCESS_H

#include <sys/types.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace CliTest {

struct RunResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Where the child's standard streams come from and go to.
struct Redirection {
  std::string input;       // standard input (at most a pipe's buffer); empty: /dev/null
  std::string outputFile;  // standard output goes to this file instead of RunResult::out
};

// Runs program with arguments and waits for it. The child's environment is this
// process's without any ASC_* variable, plus environment.
RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment = {},
              const Redirection& redirection = {});

// A child whose standard output is read line by line; standard error goes to a file.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& errorFile);
  // Stops the child with SIGTERM if it still runs and waits for it.
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The first line of standard output, without its line end ("" when it closed first).
  std::string FirstLine() const { return firstLine_; }
  // Sends SIGTERM and returns the exit code (-1 when it did not exit normally).
  int Terminate();

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string firstLine_;
  std::thread drain_;  // keeps reading standard output so that the child never blocks
};

}  // namespace CliTest

#endif  // TESTS_TOOLS_CLI_CHILD_PROCESS_H
