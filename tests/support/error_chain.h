// Test helper on top of AccountServer::DecodeError: the records of serialized error
// bytes with their parameters by name, so that tests can say "this chain holds codes
// X, Y with message M and parameter P".
#ifndef TESTS_SUPPORT_ERROR_CHAIN_H
#define TESTS_SUPPORT_ERROR_CHAIN_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct DecodedRecord {
  uint32_t code = 0;
  uint64_t site = 0;
  std::string message;                       // UTF-8
  std::map<std::string, std::string> texts;  // A and W parameters
  std::map<std::string, uint64_t> numbers;   // N parameters
  std::vector<std::string> names;            // parameter names in order

  std::string Function() const { return TextOr("$func"); }
  std::string File() const { return TextOr("$file"); }
  uint64_t Line() const { return numbers.count("$line") ? numbers.at("$line") : 0; }
  std::string TextOr(const std::string& name) const {
    return texts.count(name) ? texts.at(name) : std::string();
  }
};

// Records of a serialized chain (none for no bytes); bytes that do not decode to
// their end fail the current test, keeping the records read before the fault.
std::vector<DecodedRecord> DecodeChain(const uint8_t* data, size_t size);
std::vector<DecodedRecord> DecodeChain(const std::string& bytes);

std::vector<uint32_t> Codes(const std::vector<DecodedRecord>& chain);

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_ERROR_CHAIN_H
