// Runs a piece of a test in a forked child, for behaviour that is fixed once per
// process (the assertion handler's set-up) or that ends the process.
#ifndef TESTS_SUPPORT_FORKED_CHILD_H
#define TESTS_SUPPORT_FORKED_CHILD_H

#include <functional>
#include <string>

namespace TestSupport {

struct ChildResult {
  int status = 0;      // as waitpid reports it
  std::string out;     // what the child wrote to standard output
  std::string err;     // what the child wrote to standard error
  std::string report;  // what the body returned, if it returned

  bool ExitedWith(int code) const;
  bool KilledBy(int signal) const;
  // "exited with 3" or "killed by signal 6", for failure messages.
  std::string Describe() const;
};

// Forks; the child runs body with its standard output and error captured, writes
// the returned report and ends with _exit(0) (no exit handlers run). The parent
// waits and collects everything.
ChildResult RunInChild(const std::function<std::string()>& body);

// The whole content of a file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh path in the temporary directory (nothing is created).
std::string TemporaryPath(const std::string& stem);

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_FORKED_CHILD_H
