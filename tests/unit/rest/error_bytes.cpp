// Decoder of the serialized error format for the REST client tests.
#include "unit/rest/error_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace RestTest {
namespace {

// Cursor over the serialized bytes. It holds a reference, so the string must outlive the Reader. A
// read that fails leaves pos_ where it was.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  bool Fixed(size_t n, uint64_t& value) {
    // pos_ never passes size(), so the subtraction cannot wrap; pos_ + n < size() style sums are
    // avoided for a huge n.
    if (bytes_.size() - pos_ < n) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
      // The least significant byte comes first: 0A 00 10 03 reads as 0x0310000A. The cast to
      // unsigned char keeps bytes from 0x80 up from being sign-extended.
      value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    }
    pos_ += n;
    return true;
  }
  bool Text(std::string& text) {
    const size_t end = bytes_.find('\0', pos_);
    if (end == std::string::npos) return false;
    text = bytes_.substr(pos_, end - pos_);
    // Steps over the terminator. If it was the last byte, pos_ becomes size() and AtEnd() turns
    // true.
    pos_ = end + 1;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// A type byte follows the name: A and W are both read as NUL-terminated text, N as 8 bytes.
// Another type fails, since its length is unknown. A repeated name appears twice in names, but the
// maps keep its last value.
bool ReadParameter(Reader& reader, const std::string& name, DecodedRecord& record) {
  uint64_t type = 0;
  if (!reader.Fixed(1, type)) return false;
  record.names.push_back(name);
  if (type == 'A' || type == 'W') return reader.Text(record.texts[name]);
  if (type == 'N') return reader.Fixed(8, record.numbers[name]);
  return false;
}

bool ReadRecord(Reader& reader, DecodedRecord& record) {
  uint64_t code = 0;
  if (!reader.Fixed(4, code) || !reader.Fixed(8, record.site)) return false;
  record.code = static_cast<uint32_t>(code);
  if (!reader.Text(record.message)) return false;
  for (;;) {
    std::string name;
    if (!reader.Text(name)) return false;
    // An empty name ends the parameter list, and the next record may start at the very next byte.
    if (name.empty()) return true;
    if (!ReadParameter(reader, name, record)) return false;
  }
}

}  // namespace

std::string HandleBytes(const AccountServer_Error* handle) {
  // The first call passes no buffer and only asks for the size; the second fills a string of that
  // size.
  const uint32_t size = AccountServer_SerializeError(handle, nullptr, 0);
  std::string bytes(size, '\0');
  if (size != 0) AccountServer_SerializeError(handle, &bytes[0], size);
  return bytes;
}

std::vector<DecodedRecord> DecodeChain(const std::string& bytes) {
  std::vector<DecodedRecord> chain;
  if (bytes.empty()) return chain;
  EXPECT_EQ(bytes[0], '\x01') << "format version";
  Reader reader(bytes);
  uint64_t version = 0;
  reader.Fixed(1, version);
  while (!reader.AtEnd()) {
    DecodedRecord record;
    // A bad record leaves no known boundary to resume from, so decoding stops and the records read
    // before it are returned.
    if (!ReadRecord(reader, record)) {
      ADD_FAILURE() << "malformed error bytes after " << chain.size() << " records";
      break;
    }
    chain.push_back(record);
  }
  return chain;
}

std::vector<DecodedRecord> TakeChain(AccountServer_Error* handle) {
  // The bytes are decoded before the handle is deleted; callers must not use handle afterwards.
  const std::vector<DecodedRecord> chain = DecodeChain(HandleBytes(handle));
  AccountServer_DeleteError(handle);
  return chain;
}

std::vector<uint32_t> Codes(const std::vector<DecodedRecord>& chain) {
  std::vector<uint32_t> codes;
  for (const DecodedRecord& record : chain) codes.push_back(record.code);
  return codes;
}

}  // namespace RestTest
