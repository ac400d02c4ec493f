// Copies AccountServer::DecodeError's records into maps by parameter name.
#include "support/error_chain.h"

#include <gtest/gtest.h>

#include "account_server/error_decoder.h"

namespace TestSupport {
namespace {

// Turns serialized error bytes into records that tests can query by parameter name. DecodeChain
// has AccountServer::DecodeError parse the bytes and passes its records through Copy, which files
// a parameter under numbers or texts by its type and notes the name in order. A name that occurs
// twice stays twice in names, while a map holds the last value stored under it.
DecodedRecord Copy(const AccountServer::ErrorRecordView& view) {
  DecodedRecord record;
  record.code = view.code;
  record.site = view.site;
  record.message = view.message;
  for (const AccountServer::ErrorParameter& parameter : view.parameters) {
    record.names.push_back(parameter.name);
    if (parameter.type == AccountServer::kNumberParameter) {
      record.numbers[parameter.name] = parameter.number;
    } else {
      record.texts[parameter.name] = parameter.text;
    }
  }
  return record;
}

}  // namespace

std::vector<DecodedRecord> DecodeChain(const uint8_t* data, size_t size) {
  std::vector<DecodedRecord> chain;
  // Has to come before the version check, which reads data[0].
  if (size == 0) return chain;
  EXPECT_EQ(data[0], AccountServer::kErrorFormatVersion) << "format version";
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(data, size);
  for (const AccountServer::ErrorRecordView& view : decoded.records) chain.push_back(Copy(view));
  // An expectation and not an assertion, so the records read so far are still returned.
  EXPECT_TRUE(decoded.complete) << "malformed error bytes after " << chain.size() << " records";
  return chain;
}

std::vector<DecodedRecord> DecodeChain(const std::string& bytes) {
  return DecodeChain(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<uint32_t> Codes(const std::vector<DecodedRecord>& chain) {
  std::vector<uint32_t> codes;
  for (const DecodedRecord& record : chain) codes.push_back(record.code);
  return codes;
}

}  // namespace TestSupport
