// A throw-away test CA with a server certificate for 127.0.0.1 and a client
// certificate (and a client certificate of its own CA), made once per test
// process with the openssl command in a temporary directory.
#ifndef TESTS_SUPPORT_TEST_CERTIFICATES_H
#define TESTS_SUPPORT_TEST_CERTIFICATES_H

#include <string>

namespace TestSupport {

struct TestCertificates {
  bool made = false;       // false when openssl failed; the files are then unusable
  std::string caFile;      // PEM of the CA that signed both certificates
  std::string serverCert;  // PEM, subjectAltName IP:127.0.0.1 only
  std::string serverKey;
  std::string clientCert;  // PEM, for client authentication
  std::string clientKey;
  // The same key encrypted with a pass phrase that no setting carries.
  std::string encryptedClientKey;
  // A self-signed client certificate: from a CA that no server of the tests trusts.
  std::string foreignClientCert;
  std::string foreignClientKey;
};

// Made on first use and removed at exit.
const TestCertificates& Certificates();

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_TEST_CERTIFICATES_H
