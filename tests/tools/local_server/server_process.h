// The local account server binary under test as a child process.
#ifndef TESTS_TOOLS_LOCAL_SERVER_SERVER_PROCESS_H
#define TESTS_TOOLS_LOCAL_SERVER_SERVER_PROCESS_H

#include <string>
#include <vector>

#include "support/child_process.h"

namespace LocalServerTest {

class ServerProcess : public TestSupport::ChildProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments)
      : TestSupport::ChildProcess(ASC_LOCAL_SERVER_BINARY, arguments) {}
};

}  // namespace LocalServerTest

#endif  // TESTS_TOOLS_LOCAL_SERVER_SERVER_PROCESS_H
