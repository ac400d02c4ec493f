// The --pid-file and --url-file of asc-local-server: written once the server listens,
// each atomically (a temporary file renamed into place), so that a test fixture can
// wait for the file instead of parsing output; removed again when the server ends.
#ifndef LOCAL_SERVER_READY_FILES_H
#define LOCAL_SERVER_READY_FILES_H

#include <string>
#include <vector>

namespace LocalServer {

class ReadyFiles {
 public:
  ReadyFiles(std::string pid_path, std::string url_path);
  // Removes the files this object wrote.
  ~ReadyFiles();
  ReadyFiles(const ReadyFiles&) = delete;
  ReadyFiles& operator=(const ReadyFiles&) = delete;

  // Writes the process id and the URL, each followed by a line end; false with
  // `error` set when a file cannot be written.
  bool Write(const std::string& url, std::string& error);

 private:
  bool WriteOne(const std::string& path, const std::string& content, std::string& error);

  std::string pid_path_;  // empty: not asked for
  std::string url_path_;
  std::vector<std::string> written_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_READY_FILES_H
