// Random secrets from std::random_device, which reads the kernel's generator on Linux.
#include "random_secret.h"

#include <random>

namespace LocalServer {

std::string RandomSecret(const std::string& prefix) {
  static const char kHex[] = "0123456789abcdef";
  thread_local std::random_device device;
  std::string secret = prefix;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = device();
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) secret += kHex[bits & 0xF];
  }
  return secret;
}

}  // namespace LocalServer
