// Writing a file so that a reader sees either nothing or all of it.
#include "ready_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace LocalServer {

ReadyFiles::ReadyFiles(std::string pid_path, std::string url_path)
    : pid_path_(std::move(pid_path)), url_path_(std::move(url_path)) {}

ReadyFiles::~ReadyFiles() {
  for (const std::string& path : written_) std::remove(path.c_str());
}

bool ReadyFiles::Write(const std::string& url, std::string& error) {
  return (pid_path_.empty() || WriteOne(pid_path_, std::to_string(getpid()) + "\n", error)) &&
         (url_path_.empty() || WriteOne(url_path_, url + "\n", error));
}

bool ReadyFiles::WriteOne(const std::string& path, const std::string& content, std::string& error) {
  // Next to the target, so that the rename stays on one file system.
  const std::string temporary = path + ".tmp." + std::to_string(getpid());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << content;
    file.flush();
    if (!file) {
      error = "cannot write " + temporary + ": " + std::strerror(errno);
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  written_.push_back(path);
  return true;
}

}  // namespace LocalServer
