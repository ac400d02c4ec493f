// Tests of the host-side error decoder: handcrafted byte tables, every cut-off point,
// malformed input, the readable text, and the bytes of a real handle of the library.
#include "account_server/error_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using AccountServer::DecodedError;
using AccountServer::DecodeError;
using AccountServer::FormatDecodedError;
using ::testing::HasSubstr;
using ::testing::Not;

// Writes record entries in the serialized format.
class ErrorBytes {
 public:
  // The version byte stands once at the start of the buffer, not before each entry.
  ErrorBytes() { bytes_.push_back(0x01); }

  // Writes the fixed part of an entry: four bytes of code, eight of site, then the message with
  // its NUL. The entry stays open for parameters until EndEntry is called. An empty message is
  // just the NUL.
  ErrorBytes& Entry(uint32_t code, uint64_t site, const std::string& message) {
    LittleEndian(code, 4);
    LittleEndian(site, 8);
    Terminated(message);
    return *this;
  }
  // The type byte stands between name and value, each of which ends in a NUL, so neither may
  // contain one.
  ErrorBytes& Text(const std::string& name, char type, const std::string& value) {
    Terminated(name);
    bytes_.push_back(static_cast<uint8_t>(type));
    Terminated(value);
    return *this;
  }
  // A number has a fixed width and no terminator: 404 becomes 'N', 0x94, 0x01 and six zero bytes.
  ErrorBytes& Number(const std::string& name, uint64_t value) {
    Terminated(name);
    bytes_.push_back('N');
    LittleEndian(value, 8);
    return *this;
  }
  // A zero where the next parameter name would start reads as an empty name and ends the list. The
  // size after it is recorded as a place where a cut leaves only whole entries.
  ErrorBytes& EndEntry() {
    bytes_.push_back(0);
    boundaries_.push_back(bytes_.size());
    return *this;
  }
  // Appends bytes as they are, for malformed tails, and records no boundary.
  ErrorBytes& Raw(const std::vector<uint8_t>& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Sizes at which a whole number of entries ends.
  const std::vector<size_t>& boundaries() const { return boundaries_; }

 private:
  void LittleEndian(uint64_t value, int width) {
    // Lowest byte first: 0x0295002E with width 4 gives 2E 00 95 02.
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Terminated(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
  }

  std::vector<uint8_t> bytes_;
  std::vector<size_t> boundaries_;
};

// A head with a message and every parameter type, a cause without message or
// parameters, and a third record with a multi-line message.
ErrorBytes ThreeRecordChain() {
  ErrorBytes chain;
  chain.Entry(0x0295002E, 0x6D1E8D889CD9EE0CULL, "Request failed")
      .Text("uri", 'W', "http://h/a\xC3\xA9")
      .Number("HttpStatus", 404)
      .Text("$module", 'A', "account_server_client_glx_40618")
      .Text("$file", 'A', "enterprise/common/account_server/rest_api_impl.cpp")
      .Text("$func", 'A', "GetInfoJson")
      .Number("$line", 224)
      .EndEntry();
  chain.Entry(0x00040014, 0x0102030405060708ULL, "").EndEntry();
  chain.Entry(0x02950004, 0xFFFFFFFFFFFFFFFFULL, "line one\nline two").EndEntry();
  return chain;
}

// Decodes an exactly sized heap copy, so that a read past the end is caught by ASan.
DecodedError DecodeCopy(const std::vector<uint8_t>& bytes, size_t size) {
  // The size may not exceed that of the vector. For size 0 one byte is allocated, so the decoder
  // is given a valid pointer with length 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), copy.get());
  return DecodeError(copy.get(), size);
}

TEST(ErrorDecoder, ReadsEveryFieldOfAChain) {
  const ErrorBytes chain = ThreeRecordChain();
  const DecodedError decoded = DecodeCopy(chain.bytes(), chain.bytes().size());
  // The checks on complete and on the number of records are fatal, because the lines below index
  // into the records.
  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.records.size(), 3u);

  const auto& head = decoded.records[0];
  EXPECT_EQ(head.code, 0x0295002Eu);
  EXPECT_EQ(head.site, 0x6D1E8D889CD9EE0CULL);
  EXPECT_EQ(head.message, "Request failed");
  // The four parameters starting with '$' stay in the list beside uri and HttpStatus; Module,
  // File, Function and Line are a second way to read them.
  ASSERT_EQ(head.parameters.size(), 6u);
  EXPECT_EQ(head.parameters[0].name, "uri");
  EXPECT_EQ(head.parameters[0].type, 'W');
  EXPECT_EQ(head.parameters[0].text, "http://h/a\xC3\xA9");
  EXPECT_EQ(head.parameters[1].type, 'N');
  EXPECT_EQ(head.parameters[1].number, 404u);
  EXPECT_EQ(head.Module(), "account_server_client_glx_40618");
  EXPECT_EQ(head.File(), "enterprise/common/account_server/rest_api_impl.cpp");
  EXPECT_EQ(head.Function(), "GetInfoJson");
  EXPECT_EQ(head.Line(), 224u);
  ASSERT_NE(head.Find("HttpStatus"), nullptr);
  EXPECT_EQ(head.Find("HttpStatus")->number, 404u);
  EXPECT_EQ(head.Find("missing"), nullptr);

  const auto& cause = decoded.records[1];
  EXPECT_EQ(cause.code, 0x00040014u);
  EXPECT_EQ(cause.site, 0x0102030405060708ULL);
  EXPECT_TRUE(cause.message.empty());
  EXPECT_TRUE(cause.parameters.empty());
  // Without the parameter for it, the origin reads as 0 or empty and is no error.
  EXPECT_EQ(cause.Line(), 0u);
  EXPECT_EQ(cause.File(), "");

  EXPECT_EQ(decoded.records[2].site, 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(decoded.records[2].message, "line one\nline two");
}

// Every prefix of a valid chain: only whole entries are kept, and the result is
// complete only where an entry ends.
TEST(ErrorDecoder, EveryCutOffKeepsTheWholeEntriesBeforeIt) {
  const ErrorBytes chain = ThreeRecordChain();
  const auto& boundaries = chain.boundaries();
  // Runs up to and including the full size, so the uncut chain is covered too.
  for (size_t size = 0; size <= chain.bytes().size(); ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    const DecodedError decoded = DecodeCopy(chain.bytes(), size);
    size_t whole = 0;
    bool atBoundary = false;
    for (size_t boundary : boundaries) {
      // Counts the entries that end at or before the cut. At the second boundary that is two and
      // the result is complete; one byte further it is still two, but the third entry has begun
      // and the result is incomplete. Sizes 0 and 1 reach no boundary, so they expect no records
      // and an incomplete result.
      if (boundary <= size) ++whole;
      if (boundary == size) atBoundary = true;
    }
    EXPECT_EQ(decoded.records.size(), whole);
    EXPECT_EQ(decoded.complete, atBoundary);
  }
}

TEST(ErrorDecoder, RefusesInputThatIsNotTheFormat) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The last two cases hold the same bytes after the version, and both must be refused without a
  // record.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"version only", {0x01}},
      {"version 0", {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"version 2", {0x02, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedError decoded = DecodeCopy(c.bytes, c.bytes.size());
    EXPECT_FALSE(decoded.complete);
    EXPECT_TRUE(decoded.records.empty());
  }
  // A null pointer with length 0 counts as unreadable input, not as a success without errors.
  EXPECT_FALSE(DecodeError(static_cast<const uint8_t*>(nullptr), 0).complete);
}

TEST(ErrorDecoder, StopsAtAMalformedEntryAndKeepsTheEarlierOnes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;  // after one whole entry
  };
  // Each tail starts a second entry and breaks it at another place: at the type, in a text value,
  // in a number, or where the next name or the closing zero should be.
  const std::vector<Case> cases = {
      // code, site, empty message, parameter "x" of an unknown type 'Q'
      {"unknown parameter type", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', 0, 'Q', 0, 0}},
      {"text without NUL", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', 0, 'A', 'a', 'b'}},
      {"number cut short", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', 0, 'N', 1, 2, 3}},
      {"no end of entry", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorBytes bytes;
    // The whole entry in front shows that a bad one costs only itself: its record has to survive
    // while complete turns false.
    bytes.Entry(7, 8, "first").EndEntry().Raw(c.tail);
    const DecodedError decoded = DecodeCopy(bytes.bytes(), bytes.bytes().size());
    EXPECT_FALSE(decoded.complete);
    ASSERT_EQ(decoded.records.size(), 1u);
    EXPECT_EQ(decoded.records[0].message, "first");
  }
}

TEST(ErrorDecoder, FormatsOneReadableBlockPerRecord) {
  const ErrorBytes chain = ThreeRecordChain();
  // Decodes and formats in one go; the checks below look for pieces of the text and so leave its
  // exact layout open.
  const std::string text =
      FormatDecodedError(DecodeError(chain.bytes().data(), chain.bytes().size()));
  EXPECT_THAT(text, HasSubstr("error 0x0295002E: Request failed\n"));
  EXPECT_THAT(
      text, HasSubstr("at enterprise/common/account_server/rest_api_impl.cpp:224 in GetInfoJson"));
  EXPECT_THAT(text, HasSubstr("site = 0x6D1E8D889CD9EE0C"));
  EXPECT_THAT(text, HasSubstr("HttpStatus = 404"));
  EXPECT_THAT(text, HasSubstr("uri = http://h/a\xC3\xA9"));
  EXPECT_THAT(text, HasSubstr("caused by 0x00040014: (no message)"));
  // A multi-line message continues indented, so the block stays readable.
  EXPECT_THAT(text, HasSubstr("caused by 0x02950004: line one\n    line two\n"));
  // The origin is shown once, on the "at" line, not again as parameters.
  EXPECT_THAT(text, Not(HasSubstr("$line")));
  EXPECT_THAT(text, Not(HasSubstr("ends early")));
}

TEST(ErrorDecoder, FormatEscapesControlBytesAndSaysWhenDataEndsEarly) {
  ErrorBytes bytes;
  // The two raw bytes are fewer than the four of a code, so the second entry breaks off at once.
  // The first is whole and is still printed.
  bytes.Entry(1, 2, "bell\x07 and \x1B[31m").Text("reason", 'A', "a\tb").EndEntry().Raw({5, 0});
  const std::string text =
      FormatDecodedError(DecodeError(bytes.bytes().data(), bytes.bytes().size()));
  // The doubled backslash stands for one in the output: the byte 0x07 must appear as the four
  // characters \x07.
  EXPECT_THAT(text, HasSubstr("bell\\x07 and \\x1B[31m"));
  EXPECT_THAT(text, HasSubstr("reason = a\\x09b"));
  // The escape byte itself must not get through, or the text could change the colours of the
  // terminal that shows it.
  EXPECT_THAT(text, Not(HasSubstr("\x1B")));
  EXPECT_THAT(text, HasSubstr("ends early"));

  // An object without records gets a message of its own, different from the one for data that ends
  // early.
  EXPECT_THAT(FormatDecodedError(DecodedError()), HasSubstr("could not be read"));
}

// The library's own not-initialized error, read through the handle.
TEST(ErrorDecoder, ReadsAHandleOfTheLibrary) {
  // A null handle means success in this interface, so it decodes to no records.
  EXPECT_TRUE(DecodeError(static_cast<const AccountServer_Error*>(nullptr)).records.empty());

  // This test calls Run without an Initialize before it, which makes the library return an error
  // without any server or network. Should a test in the same process leave the client initialized,
  // this would no longer hold.
  AccountServer_Error* handle = AccountServer_Client_Run();
  ASSERT_NE(handle, nullptr);
  const DecodedError decoded = DecodeError(handle);
  // Freed before the checks, so a fatal failure below cannot leak the handle. The decoded copy is
  // used from here on.
  AccountServer_DeleteError(handle);

  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.records.size(), 1u);
  const auto& record = decoded.records[0];
  EXPECT_EQ(record.code, 0x02950003u);
  // Site, message, module, function and line are compared exactly, so a change to any of them in
  // the library shows up here.
  EXPECT_EQ(record.site, 0xD48EC08782375702ULL);
  EXPECT_EQ(record.message, "Not initialized.");
  EXPECT_EQ(record.Module(), "account_server_client_glx_40618");
  EXPECT_EQ(record.Function(), "AccountServer_Client_Run");
  EXPECT_EQ(record.Line(), 89u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the path and leaves the rest open.
  EXPECT_EQ(record.File().rfind("enterprise/common/account_server/dll/api", 0), 0u)
      << record.File();
}

}  // namespace
