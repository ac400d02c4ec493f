// A throw-away certificate authority and a server certificate for 127.0.0.1, made
// with the openssl command in a temporary directory on first use.
#ifndef TESTS_INTEGRATION_TEST_CERTIFICATES_H
#define TESTS_INTEGRATION_TEST_CERTIFICATES_H

#include <string>

namespace IntegrationTest {

struct Certificates {
  bool made = false;
  std::string caFile;      // PEM of the CA that signed the server certificate
  std::string serverCert;  // PEM, subjectAltName IP:127.0.0.1 only
  std::string serverKey;
};

// Made once per process and removed at exit.
const Certificates& TestCertificates();

}  // namespace IntegrationTest

#endif  // TESTS_INTEGRATION_TEST_CERTIFICATES_H
