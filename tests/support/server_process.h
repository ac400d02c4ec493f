// A server program (asc-local-server) as a child process of a test: started with
// its arguments, its first line of output read, stopped by its pid.
#ifndef TESTS_SUPPORT_SERVER_PROCESS_H
#define TESTS_SUPPORT_SERVER_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace TestSupport {

class ServerProcess {
 public:
  // Runs binary with arguments and reads its first line of output.
  ServerProcess(const std::string& binary, const std::vector<std::string>& arguments);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The first line the server printed, e.g. "listening on http://127.0.0.1:40123".
  const std::string& FirstLine() const { return first_line_; }
  // The port of that line; 0 when the server did not start.
  int Port() const { return port_; }

  // Sends `signal` and waits for the exit. The exit code, or 128 + the signal that ended it.
  int StopWith(int signal);
  // Waits for a server that ends by itself (bad use); the exit code as above.
  int WaitForExit();

 private:
  pid_t pid_ = -1;
  std::string first_line_;
  int port_ = 0;
};

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_SERVER_PROCESS_H
