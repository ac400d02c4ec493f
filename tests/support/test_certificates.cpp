// Certificate making with the openssl command: EC P-256 keys, because they are quick.
#include "support/test_certificates.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace TestSupport {
namespace {

// Makes a CA, certificates signed by it and a self-signed foreign one by running openssl through
// the shell, with the results as files in one temporary directory. Certificates triggers Make
// once; Make creates the CA first, and Issue signs with the files that step left. A failed command
// is not thrown but ends up in made, and the directory is removed when the process exits normally.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char pattern[] = "/tmp/asc-test-certificates-XXXXXX";
    const char* made = mkdtemp(pattern);
    // mkdtemp fills in the X letters of pattern and returns it. An empty path marks failure: Make
    // then runs nothing and the destructor removes nothing.
    path_ = made != nullptr ? made : "";
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

const char kNewKey[] = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// Signs a new key's certificate for subject with the CA, using the extensions.
bool Issue(const std::string& dir, const std::string& name, const std::string& subject,
           const std::string& extensions) {
  const std::string openssl = OPENSSL_COMMAND;
  const std::string base = dir + "/" + name;
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before openssl reads it.
  std::ofstream(base + ".ext") << extensions;
  return Run(openssl + " req -new" + kNewKey + " -keyout " + base + ".key -out " + base +
             ".csr -subj " + subject) &&
         Run(openssl + " x509 -req -in " + base + ".csr -CA " + dir + "/ca.pem -CAkey " + dir +
             "/ca.key -CAcreateserial -days 2 -out " + base + ".pem -extfile " + base + ".ext");
}

TestCertificates Make(const std::string& dir) {
  const std::string openssl = OPENSSL_COMMAND;
  TestCertificates certificates;
  certificates.caFile = dir + "/ca.pem";
  certificates.serverCert = dir + "/server.pem";
  certificates.serverKey = dir + "/server.key";
  certificates.clientCert = dir + "/client.pem";
  certificates.clientKey = dir + "/client.key";
  certificates.encryptedClientKey = dir + "/client-encrypted.key";
  certificates.foreignClientCert = dir + "/foreign-client.pem";
  certificates.foreignClientKey = dir + "/foreign-client.key";
  // The && chain stops at the first failure. Its order matters: Issue needs ca.pem and ca.key, and
  // pkey reads the client.key that Issue made.
  certificates.made =
      !dir.empty() &&
      Run(openssl + " req -x509" + kNewKey + " -days 2 -keyout " + dir + "/ca.key -out " +
          certificates.caFile + " -subj /CN=asc-test-ca" +
          " -addext basicConstraints=critical,CA:TRUE" +
          " -addext keyUsage=critical,keyCertSign,cRLSign") &&
      Issue(dir, "server", "/CN=127.0.0.1",
            "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
            "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n") &&
      Issue(dir, "client", "/CN=asc-test-client",
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=clientAuth\n") &&
      Run(openssl + " pkey -in " + certificates.clientKey + " -aes-256-cbc" +
          " -passout pass:not-in-any-setting -out " + certificates.encryptedClientKey) &&
      Run(openssl + " req -x509" + kNewKey + " -days 2 -keyout " + certificates.foreignClientKey +
          " -out " + certificates.foreignClientCert + " -subj /CN=asc-foreign-client" +
          " -addext extendedKeyUsage=clientAuth");
  return certificates;
}

}  // namespace

const TestCertificates& Certificates() {
  // Constructed before certificates, hence destroyed after it; both are made once, and a failed
  // attempt is not repeated.
  static TemporaryDirectory directory;
  static const TestCertificates certificates = Make(directory.Path());
  return certificates;
}

}  // namespace TestSupport
