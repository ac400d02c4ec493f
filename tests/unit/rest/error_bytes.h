// Test helper: decodes the bytes of an exported error handle into records, so that
// tests can say "this handle holds codes X, Y with message M".
#ifndef TESTS_UNIT_REST_ERROR_BYTES_H
#define TESTS_UNIT_REST_ERROR_BYTES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "account_server/client.h"

namespace RestTest {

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

// The bytes of handle (empty for null).
std::string HandleBytes(const AccountServer_Error* handle);

// Records of a serialized chain; a malformed byte sequence fails the current test.
std::vector<DecodedRecord> DecodeChain(const std::string& bytes);

// Decodes and frees handle (null gives an empty chain).
std::vector<DecodedRecord> TakeChain(AccountServer_Error* handle);

std::vector<uint32_t> Codes(const std::vector<DecodedRecord>& chain);

}  // namespace RestTest

#endif  // TESTS_UNIT_REST_ERROR_BYTES_H
