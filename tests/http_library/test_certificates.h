// A test CA with a server certificate for 127.0.0.1 and a client certificate, made
// once per test run with the openssl command in a temporary directory.
#ifndef TESTS_HTTP_LIBRARY_TEST_CERTIFICATES_H
#define TESTS_HTTP_LIBRARY_TEST_CERTIFICATES_H

#include <string>

namespace HttpTest {

struct TestCertificates {
  std::string caFile;
  std::string serverCert, serverKey;
  std::string clientCert, clientKey;
};

// Made on first use and removed at exit; fails the calling test if openssl fails.
const TestCertificates& Certificates();

}  // namespace HttpTest

#endif  // TESTS_HTTP_LIBRARY_TEST_CERTIFICATES_H
