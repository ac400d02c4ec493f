// Forked children with captured output, for process-wide behaviour.
#include "forked_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestSupport {
namespace {

// Runs a function in a forked child and hands its output, returned text and wait status to the
// parent. Three temporary files carry the data instead of pipes, so the parent can wait first and
// read afterwards without the child blocking on a full pipe. The files are opened before the fork,
// read by path once the child has ended, and then removed.
int CreateCaptureFile(std::string* path) {
  *path = TemporaryPath("capture");
  return open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace

bool ChildResult::ExitedWith(int code) const {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool ChildResult::KilledBy(int signal) const {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string ChildResult::Describe() const {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

ChildResult RunInChild(const std::function<std::string()>& body) {
  std::string outPath, errPath, reportPath;
  const int out = CreateCaptureFile(&outPath);
  const int err = CreateCaptureFile(&errPath);
  const int report = CreateCaptureFile(&reportPath);
  // Text still buffered here would be copied into the child by fork and then appear in its
  // captured output as well.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const std::string text = body();
    // _exit does not flush stdio, so output still in the buffers would be lost without this.
    std::fflush(nullptr);
    WriteAll(report, text);
    _exit(0);
  }
  ChildResult result;
  waitpid(pid, &result.status, 0);
  close(out);
  close(err);
  close(report);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  result.report = ReadFile(reportPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  unlink(reportPath.c_str());
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string TemporaryPath(const std::string& stem) {
  // The counter separates paths within a process and the pid separates processes, a forked child
  // included, whose counter starts at the parent's value.
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/asc_core_test_" +
         std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + stem;
}

}  // namespace TestSupport
