// Certificate making with the openssl command: EC keys (quick), SAN IP:127.0.0.1.
#include "test_certificates.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace HttpTest {
namespace {

// Builds a CA, a server certificate and a client certificate by running the openssl command, and
// hands out their paths. The first call of Certificates creates a temporary directory and passes
// it to Make, which first makes the self-signed CA and then lets Issue sign the other two with it.
// The steps are joined with &&, so the first failure skips the rest and is reported as a failed
// expectation. The directory goes with its contents when the static objects are destroyed.
class Directory {
 public:
  Directory() {
    char pattern[] = "/tmp/libhttp-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    // An empty path marks a failed mkdtemp and tells the destructor that there is nothing to
    // remove.
    path_ = made != nullptr ? made : "";
  }
  ~Directory() {
    // With an error_code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Signs a new key's certificate for subject with the CA, using the extensions.
bool Issue(const std::string& dir, const std::string& name, const std::string& subject,
           const std::string& extensions) {
  const std::string openssl = OPENSSL_COMMAND;
  const std::string base = dir + "/" + name;
  WriteFile(base + ".ext", extensions);
  // The key stays unencrypted (-nodes), so openssl asks for no passphrase.
  return Run(openssl + " req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes" +
             " -keyout " + base + ".key -out " + base + ".csr -subj " + subject) &&
         Run(openssl + " x509 -req -in " + base + ".csr -CA " + dir + "/ca.pem -CAkey " + dir +
             "/ca.key -CAcreateserial -days 2 -out " + base + ".pem -extfile " + base + ".ext");
}

TestCertificates Make(const std::string& dir) {
  const std::string openssl = OPENSSL_COMMAND;
  bool made =
      Run(openssl + " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2" +
          " -keyout " + dir + "/ca.key -out " + dir + "/ca.pem -subj /CN=libhttp-test-ca" +
          " -addext basicConstraints=critical,CA:TRUE" +
          " -addext keyUsage=critical,keyCertSign,cRLSign") &&
      Issue(dir, "server", "/CN=127.0.0.1",
            "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
            "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n") &&
      Issue(dir, "client", "/CN=libhttp-test-client",
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=clientAuth\n");
  EXPECT_TRUE(made) << "openssl could not make the test certificates in " << dir;
  return TestCertificates{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key",
                          dir + "/client.pem", dir + "/client.key"};
}

}  // namespace

const TestCertificates& Certificates() {
  // Must stand before certificates, because Make needs its path.
  static Directory directory;
  static TestCertificates certificates = Make(directory.Path());
  return certificates;
}

}  // namespace HttpTest
