// The local account server binary as a child process of a test: started with a
// seed file and the test controls, stopped by its pid when the test ends.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_LOCAL_SERVER_PROCESS_H
#define TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_LOCAL_SERVER_PROCESS_H

#include <string>

#include "support/child_process.h"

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
  int Port() const { return server_.Port(); }

 private:
  std::string seedFile_;
  TestSupport::ChildProcess server_;
  std::string baseUrl_;
};

}  // namespace IntegrationTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_INTEGRATION_LOCAL_SERVER_PROCESS_H
