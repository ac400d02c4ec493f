// Fuzzes the host-side reader of serialized error bytes (account_server/error_decoder.h).
// Properties: the records it decodes re-encode to exactly the bytes they came from
// (all of them when it reports the data complete, a prefix otherwise), and the
// readable text never carries a control byte other than a line feed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "account_server/error_decoder.h"
#include "fuzz_check.h"

namespace {

using Fuzz::Check;

void AppendLittleEndian(std::string& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendTerminated(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

std::string Encode(const AccountServer::DecodedError& decoded) {
  std::string out(1, static_cast<char>(AccountServer::kErrorFormatVersion));
  for (const AccountServer::ErrorRecordView& record : decoded.records) {
    AppendLittleEndian(out, record.code, 4);
    AppendLittleEndian(out, record.site, 8);
    AppendTerminated(out, record.message);
    for (const AccountServer::ErrorParameter& parameter : record.parameters) {
      AppendTerminated(out, parameter.name);
      out += parameter.type;
      if (parameter.type == AccountServer::kNumberParameter) {
        AppendLittleEndian(out, parameter.number, 8);
      } else {
        AppendTerminated(out, parameter.text);
      }
    }
    out += '\0';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!decoded.records.empty()) {
    const std::string encoded = Encode(decoded);
    if (decoded.complete) {
      Check(encoded == input, "a complete decode re-encodes to its input");
    } else {
      Check(encoded.size() < input.size() && input.compare(0, encoded.size(), encoded) == 0,
            "an incomplete decode re-encodes to a proper prefix of its input");
    }
  } else {
    Check(!decoded.complete, "no records is never complete");
  }

  const std::string text = AccountServer::FormatDecodedError(decoded);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    Check(c == '\n' || (byte >= 0x20 && byte != 0x7F), "readable text has no control bytes");
  }
  return 0;
}
