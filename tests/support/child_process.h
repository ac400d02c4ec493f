// Programs as child processes of a test: a run to its end with its exit code and
// output, and a long-running child (a server) whose first line of output is read
// and which is stopped by its pid. Children never see this process's ASC_*
// variables, so that a developer's settings cannot change a test.
#ifndef TESTS_SUPPORT_CHILD_PROCESS_H
#define TESTS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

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

// Runs program with arguments and waits for it; its environment is this process's
// without any ASC_* variable, plus environment.
RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment = {},
              const Redirection& redirection = {});

// A child with standard input from /dev/null and standard error to errorFile (empty:
// this process's). Its standard output is read up to the first line end, then
// drained, so that the child never blocks on it nor dies of a closed pipe.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& errorFile = std::string());
  // Kills the child with SIGKILL if it still runs and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line of standard output without its line end, e.g. "listening on
  // http://127.0.0.1:40123"; "" when the output closed first.
  const std::string& FirstLine() const { return firstLine_; }
  // The port of a "listening on" first line; 0 for any other line.
  int Port() const { return port_; }

  // Sends signal and waits: the exit code, or 128 + the signal that ended the child
  // (-1 when it was already waited for).
  int StopWith(int signal);
  // Waits for a child that ends by itself; the result as above.
  int WaitForExit();

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string firstLine_;
  int port_ = 0;
  std::thread drain_;
};

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_CHILD_PROCESS_H
