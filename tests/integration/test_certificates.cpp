// Certificates from the openssl command: EC P-256 keys, because they are quick.
#include "test_certificates.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace IntegrationTest {
namespace {

// Makes a CA and a server certificate signed by it with the openssl command, once per process.
// TestCertificates creates the temporary directory and calls Make, which runs three commands in
// order: CA, server key with request, then signature. No test fails here: the result is kept in
// the made flag, which callers have to check before they use the paths.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char pattern[] = "/tmp/asc-integration-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
  ~TemporaryDirectory() {
    // Errors of the removal are dropped, since a destructor must not throw.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

Certificates Make(const std::string& dir) {
  const std::string openssl = OPENSSL_COMMAND;
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // Written and closed before the commands run, because the signing step reads it through
  // -extfile.
  std::ofstream(dir + "/server.ext") << "subjectAltName=IP:127.0.0.1\n"
                                        "basicConstraints=CA:FALSE\n"
                                        "extendedKeyUsage=serverAuth\n";
  Certificates certificates;
  certificates.caFile = dir + "/ca.pem";
  certificates.serverCert = dir + "/server.pem";
  certificates.serverKey = dir + "/server.key";
  // An empty directory name means mkdtemp failed; testing it first keeps openssl from writing to
  // "/ca.key" and the like. Each later command reads files of the earlier ones, so the chain stops
  // at the first failure.
  certificates.made =
      !dir.empty() &&
      Run(openssl + " req -x509" + key + " -days 2 -keyout " + dir + "/ca.key -out " +
          certificates.caFile + " -subj /CN=asc-integration-ca" +
          " -addext basicConstraints=critical,CA:TRUE" +
          " -addext keyUsage=critical,keyCertSign,cRLSign") &&
      Run(openssl + " req -new" + key + " -keyout " + certificates.serverKey + " -out " + dir +
          "/server.csr -subj /CN=127.0.0.1") &&
      Run(openssl + " x509 -req -in " + dir + "/server.csr -CA " + certificates.caFile +
          " -CAkey " + dir + "/ca.key -CAcreateserial -days 2 -out " + certificates.serverCert +
          " -extfile " + dir + "/server.ext");
  return certificates;
}

}  // namespace

const Certificates& TestCertificates() {
  // Constructed first, because Make uses its path, and therefore destroyed last.
  static TemporaryDirectory directory;
  static const Certificates certificates = Make(directory.Path());
  return certificates;
}

}  // namespace IntegrationTest
