// The serialized bytes of exported error handles, and the two exported functions
// that copy them out and free them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server_client/errors/custom_record.h"
#include "api/exported_error.h"
#include "errors/make_error.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Common::Error;
using Common::MakeError;

struct HandleDeleter {
  void operator()(AccountServer_Error* handle) const { AccountServer_DeleteError(handle); }
};
using Handle = std::unique_ptr<AccountServer_Error, HandleDeleter>;

Bytes Serialize(const Error& error) {
  const Handle handle(AccountServer::ToExportedError(error));
  if (!handle) return {};
  Bytes bytes(AccountServer_SerializeError(handle.get(), nullptr, 0));
  EXPECT_EQ(AccountServer_SerializeError(handle.get(), bytes.data(), bytes.size()), bytes.size());
  return bytes;
}

// Builders for expected bytes.
void Add(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
void AddLe(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void AddNarrow(Bytes& out, const std::string& name, const std::string& value) {
  Add(out, name);
  out.push_back('A');
  Add(out, value);
}
void AddNumber(Bytes& out, const std::string& name, uint64_t value) {
  Add(out, name);
  out.push_back('N');
  AddLe(out, value, 8);
}
void AddModule(Bytes& out) { AddNarrow(out, "$module", "account_server_client_glx_40618"); }

constexpr Common::LineTag kNoSite = {0, nullptr, nullptr, 0};

// The entry of a record without site, with the given message bytes and $module only.
Bytes BareEntry(uint32_t code, const std::string& messageUtf8) {
  Bytes out;
  AddLe(out, code, 4);
  AddLe(out, 0, 8);
  Add(out, messageUtf8);
  AddModule(out);
  out.push_back(0);
  return out;
}

Bytes Versioned(const Bytes& entries) {
  Bytes out;
  out.reserve(entries.size() + 1);
  out.push_back(0x01);
  out.insert(out.end(), entries.begin(), entries.end());
  return out;
}

TEST(ExportedError, SuccessGivesNoHandle) {
  EXPECT_EQ(AccountServer::ToExportedError(Error()), nullptr);
  EXPECT_EQ(AccountServer_SerializeError(nullptr, nullptr, 100), 0u);
  AccountServer_DeleteError(nullptr);
}

TEST(ExportedError, NotInitializedErrorOfRun) {
  const Common::LineTag tag{0xD48EC08782375702, "enterprise/common/account_server/dll/api",
                            "AccountServer_Client_Run", 89};
  const Bytes expected = {
      0x01,                                            // version
      0x03, 0x00, 0x95, 0x02,                          // code
      0x02, 0x57, 0x37, 0x82, 0x87, 0xC0, 0x8E, 0xD4,  // site
      'N',  'o',  't',  ' ',  'i',  'n',  'i',  't',  'i', 'a',  'l', 'i', 'z', 'e', 'd', '.', 0,
      '$',  'm',  'o',  'd',  'u',  'l',  'e',  0,    'A', 'a',  'c', 'c', 'o', 'u', 'n', 't', '_',
      's',  'e',  'r',  'v',  'e',  'r',  '_',  'c',  'l', 'i',  'e', 'n', 't', '_', 'g', 'l', 'x',
      '_',  '4',  '0',  '6',  '1',  '8',  0,    '$',  'f', 'i',  'l', 'e', 0,   'A', 'e', 'n', 't',
      'e',  'r',  'p',  'r',  'i',  's',  'e',  '/',  'c', 'o',  'm', 'm', 'o', 'n', '/', 'a', 'c',
      'c',  'o',  'u',  'n',  't',  '_',  's',  'e',  'r', 'v',  'e', 'r', '/', 'd', 'l', 'l', '/',
      'a',  'p',  'i',  0,    '$',  'f',  'u',  'n',  'c', 0,    'A', 'A', 'c', 'c', 'o', 'u', 'n',
      't',  'S',  'e',  'r',  'v',  'e',  'r',  '_',  'C', 'l',  'i', 'e', 'n', 't', '_', 'R', 'u',
      'n',  0,    '$',  'l',  'i',  'n',  'e',  0,    'N', 0x59, 0,   0,   0,   0,   0,   0,   0,
      0,  // end of the record entry
  };
  EXPECT_EQ(Serialize(MakeError(tag, 0x02950003, "Not initialized.")), expected);
}

TEST(ExportedError, ChainWritesEntriesBackToBackHeadFirst) {
  Error head = MakeError(kNoSite, 1, "one");
  Error middle = MakeError(kNoSite, 2, "two");
  middle.SetCause(MakeError(kNoSite, 3, "three"));
  head.SetCause(middle);
  Bytes entries = BareEntry(1, "one");
  for (const Bytes& entry : {BareEntry(2, "two"), BareEntry(3, "three")}) {
    entries.insert(entries.end(), entry.begin(), entry.end());
  }
  EXPECT_EQ(Serialize(head), Versioned(entries));
}

TEST(ExportedError, MessagesAreWrittenAsUtf8) {
  const struct {
    const char* name;
    Error error;
    std::string utf8;
  } cases[] = {
      {"plain record: NUL right after the site", MakeError(kNoSite, 4), ""},
      {"null narrow message", MakeError(kNoSite, 4, static_cast<const char*>(nullptr)), ""},
      {"narrow byte 0xE9", MakeError(kNoSite, 4, "\xE9"), "\xC3\xA9"},
      {"lone high surrogate", MakeError(kNoSite, 4, std::u16string(u"\xD800")), "\xED\xA0\x80"},
      {"surrogate pair", MakeError(kNoSite, 4, std::u16string(u"\U0001F600")), "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Serialize(c.error), Versioned(BareEntry(4, c.utf8)));
  }
}

TEST(ExportedError, HttpStatusRecordWritesItsNumberFirst) {
  Bytes expected;
  AddLe(expected, 0x02470404, 4);
  AddLe(expected, 0, 8);
  Add(expected, "gone");
  AddNumber(expected, "HttpStatus", 404);
  AddModule(expected);
  expected.push_back(0);
  EXPECT_EQ(Serialize(MakeError(kNoSite, 0x02470404, u"gone", uint64_t{404})), Versioned(expected));
}

TEST(ExportedError, HttpResponseRecordWithoutUriWritesUriAsNumberZero) {
  Bytes expected;
  AddLe(expected, 0x02950001, 4);
  AddLe(expected, 0, 8);
  Add(expected, "bad");
  AddNumber(expected, "uri", 0);
  AddNumber(expected, "status", 502);
  AddModule(expected);
  expected.push_back(0);
  EXPECT_EQ(Serialize(MakeError(kNoSite, 0x02950001, u"bad", nullptr, 502)), Versioned(expected));

  Bytes withUri;
  AddLe(withUri, 0x02950001, 4);
  AddLe(withUri, 0, 8);
  Add(withUri, "bad");
  AddNarrow(withUri, "uri", "https://as/x");
  AddNumber(withUri, "status", 502);
  AddModule(withUri);
  withUri.push_back(0);
  EXPECT_EQ(Serialize(MakeError(kNoSite, 0x02950001, u"bad", "https://as/x", 502)),
            Versioned(withUri));
}

TEST(ExportedError, EmptyNamesAreSkippedAndTypesFollowTheLookups) {
  ErrorsTest::CustomRecord record = ErrorsTest::MakeCustomRecord(",narrow,,wide,both,other,");
  Bytes expected;
  AddLe(expected, 5, 4);
  AddLe(expected, 0, 8);
  Add(expected, "custom");
  AddNarrow(expected, "narrow", "x");
  Add(expected, "wide");
  expected.push_back('W');
  Add(expected, "y\nz");
  AddNarrow(expected, "both", "x");
  AddNumber(expected, "other", 7);
  expected.push_back(0);  // line 0, no file, no function: no location parameters
  EXPECT_EQ(Serialize(Error(&record.header)), Versioned(expected));
}

TEST(ExportedError, LocationParametersFollowTheNamedOnes) {
  const Common::LineTag tag = {0x0102030405060708, "f.cpp", nullptr, -1};
  Bytes expected;
  AddLe(expected, 9, 4);
  AddLe(expected, 0x0102030405060708, 8);
  Add(expected, "");
  AddModule(expected);
  AddNarrow(expected, "$file", "f.cpp");
  AddNumber(expected, "$line", 0xFFFFFFFFu);  // widened with a zero high half
  expected.push_back(0);
  EXPECT_EQ(Serialize(MakeError(tag, 9)), Versioned(expected));
}

TEST(ExportedError, SerializeCopiesAtMostTheCapacity) {
  const Handle handle(AccountServer::ToExportedError(MakeError(kNoSite, 4, "abc")));
  ASSERT_TRUE(handle);
  const uint32_t size = handle->size;
  EXPECT_EQ(size, Versioned(BareEntry(4, "abc")).size());
  EXPECT_EQ(AccountServer_SerializeError(handle.get(), nullptr, 0), size);
  EXPECT_EQ(AccountServer_SerializeError(handle.get(), nullptr, 10), size)
      << "a null destination takes nothing";
  Bytes destination(size + 4, 0xEE);
  EXPECT_EQ(AccountServer_SerializeError(handle.get(), destination.data(), 5), size);
  EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 5),
            Bytes(handle->data, handle->data + 5));
  EXPECT_EQ(destination[5], 0xEE) << "nothing past the capacity is written";
  EXPECT_EQ(AccountServer_SerializeError(handle.get(), destination.data(), size + 4), size);
  EXPECT_EQ(destination[size], 0xEE);
}

}  // namespace
