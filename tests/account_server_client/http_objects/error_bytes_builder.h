// Test helper: writes serialized error bytes by hand, field by field, so that
// tests can make exact lengths and malformed entries.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_ERROR_BYTES_BUILDER_H
#define TESTS_ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_ERROR_BYTES_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace HttpObjectsTest {

class ErrorBytesBuilder {
 public:
  ErrorBytesBuilder& Version(uint8_t version = 0x01) { return Byte(version); }
  // Code, site and the message with its NUL.
  ErrorBytesBuilder& Entry(uint32_t code, uint64_t site, const std::string& message) {
    Number(code, 4);
    Number(site, 8);
    return Text(message);
  }
  ErrorBytesBuilder& Narrow(const std::string& name, const std::string& value) {
    return Text(name).Byte('A').Text(value);
  }
  ErrorBytesBuilder& Wide(const std::string& name, const std::string& utf8) {
    return Text(name).Byte('W').Text(utf8);
  }
  ErrorBytesBuilder& Num(const std::string& name, uint64_t value) {
    Text(name).Byte('N');
    return Number(value, 8);
  }
  ErrorBytesBuilder& EndEntry() { return Byte(0); }
  ErrorBytesBuilder& Byte(uint8_t byte) {
    bytes_.push_back(byte);
    return *this;
  }
  ErrorBytesBuilder& Text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return Byte(0);
  }
  ErrorBytesBuilder& Number(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<uint8_t> Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace HttpObjectsTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_ERROR_BYTES_BUILDER_H
