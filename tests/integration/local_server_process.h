// The local account server binary as a child process of a test: started with a
// seed file and the test controls, stopped by its pid when the test ends.
#ifndef TESTS_INTEGRATION_LOCAL_SERVER_PROCESS_H
#define TESTS_INTEGRATION_LOCAL_SERVER_PROCESS_H

#include <sys/types.h>

#include <string>

namespace IntegrationTest {

class LocalServerProcess {
 public:
  // Starts the server on a free port with the seed (JSON text) and faults enabled.
  explicit LocalServerProcess(const std::string& seed);
  ~LocalServerProcess();
  LocalServerProcess(const LocalServerProcess&) = delete;
  LocalServerProcess& operator=(const LocalServerProcess&) = delete;

  // "http://127.0.0.1:PORT", empty when the server did not start.
  const std::string& BaseUrl() const { return baseUrl_; }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string seedFile_;
  std::string baseUrl_;
  int port_ = 0;
};

}  // namespace IntegrationTest

#endif  // TESTS_INTEGRATION_LOCAL_SERVER_PROCESS_H
