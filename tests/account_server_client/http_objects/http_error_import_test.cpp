// Importing libhttp's error handles: round trip with the exported format, buffer
// sizes, malformed bytes, unreadable handles and interned names.
#include "http_objects/http_error_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "account_server/error_codes.h"
#include "account_server/error_decoder.h"
#include "account_server_client/fake_http/fake_http.h"
#include "api/exported_error.h"
#include "error_bytes_builder.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "http_objects/intern_name.h"

namespace {

using HttpObjectsTest::ErrorBytesBuilder;

class HttpErrorImportTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeHttp::Reset(); }
  void TearDown() override { FakeHttp::Reset(); }

  // Imports a handle holding bytes, as InstanceStub::Run does.
  static Common::Error Import(const std::vector<uint8_t>& bytes) {
    FakeHttp::PushRunError(bytes);
    return AccountServer::ImportHttpError(HTTP_Client_Run());
  }

  static std::vector<uint8_t> Export(const Common::Error& error) {
    AccountServer_Error* handle = AccountServer::ToExportedError(error);
    if (handle == nullptr) return {};
    std::vector<uint8_t> bytes(handle->data, handle->data + handle->size);
    AccountServer_DeleteError(handle);
    return bytes;
  }

  static size_t ChainLength(const Common::Error& error) {
    size_t length = 0;
    for (const Common::ErrorRecord* r = error.GetHead(); r != nullptr; r = r->next) ++length;
    return length;
  }
};

constexpr Common::LineTag kTagA{0x1111111122222222, "src/a", "FuncA", 17};
constexpr Common::LineTag kTagB{0x3333333344444444, "src/b", "FuncB", 0};

Common::Error LibraryChain() {
  Common::Error head =
      Common::MakeError(kTagA, 0x02950004, u"Outer \u00e9\u4e2d \U0001F600", "abc://h/p", 502);
  Common::Error middle = Common::MakeError(kTagB, 0x02470190, u"middle", 404);
  middle.SetCause(Common::MakeError(kTagA, 0x00040011, "narrow \xE9"));
  head.SetCause(middle);
  return head;
}

TEST_F(HttpErrorImportTest, RoundTripGivesTheSameBytes) {
  const std::vector<uint8_t> original = Export(LibraryChain());
  const Common::Error imported = Import(original);
  EXPECT_EQ(ChainLength(imported), 3u);
  EXPECT_EQ(Export(imported), original);

  const Common::ErrorRecord* head = imported.GetHead();
  EXPECT_EQ(head->code, 0x02950004u);
  EXPECT_EQ(head->site, 0x1111111122222222ull);
  EXPECT_STREQ(head->file, "src/a");
  EXPECT_STREQ(head->function, "FuncA");
  EXPECT_EQ(head->line, 17);
  EXPECT_STREQ(head->ops->names(head), "uri,status,$module");
  EXPECT_STREQ(head->ops->text(head, "uri"), "abc://h/p");
  EXPECT_EQ(head->ops->number(head, "status"), 502u);
  EXPECT_STREQ(head->ops->text(head, "$module"), Common::kModuleName);
  EXPECT_EQ(head->ops->number(head, "uri"), 0u) << "a text is no number";
  EXPECT_EQ(head->ops->text(head, "$modul"), nullptr) << "names match whole";
  EXPECT_EQ(head->ops->text(head, "$file"), nullptr) << "location is in the header";

  const Common::ErrorRecord* middle = head->next;
  EXPECT_EQ(middle->line, 0);
  EXPECT_EQ(middle->ops->number(middle, "HttpStatus"), 404u);
  std::u16string message;
  head->ops->message(message, head);
  EXPECT_EQ(message, u"Outer \u00e9\u4e2d \U0001F600");
}

TEST_F(HttpErrorImportTest, ChainRecordsAreHeldOncePerLink) {
  const Common::Error imported = Import(Export(LibraryChain()));
  ASSERT_EQ(ChainLength(imported), 3u);
  for (const Common::ErrorRecord* r = imported.GetHead(); r != nullptr; r = r->next) {
    EXPECT_EQ(r->refs, 1);
  }
}

TEST_F(HttpErrorImportTest, FirstCallUses512BytesAndALongerErrorOneMore) {
  for (const size_t total : {size_t{511}, size_t{512}, size_t{513}, size_t{5000}}) {
    SCOPED_TRACE(total);
    FakeHttp::Reset();
    ErrorBytesBuilder fixed;
    fixed.Version().Entry(7, 8, "").EndEntry();
    const std::string message(total - fixed.Size(), 'm');
    ErrorBytesBuilder bytes;
    bytes.Version().Entry(7, 8, message).EndEntry();
    ASSERT_EQ(bytes.Size(), total);

    const Common::Error imported = Import(bytes.Bytes());
    const FakeHttp::Calls calls = FakeHttp::GetCalls();
    EXPECT_EQ(calls.serializeError, total <= 512 ? 1 : 2);
    EXPECT_EQ(calls.deleteError, 1);
    ASSERT_EQ(ChainLength(imported), 1u);
    std::u16string read;
    imported.GetHead()->ops->message(read, imported.GetHead());
    EXPECT_EQ(read.size(), message.size());
  }
}

std::vector<uint8_t> TwoEntries(size_t* firstEnd) {
  ErrorBytesBuilder bytes;
  bytes.Version().Entry(0x10, 1, "first").Narrow("$module", "m").Num("n", 5).EndEntry();
  *firstEnd = bytes.Size();
  bytes.Entry(0x20, 2, "second").Wide("w", "\xC3\xA9").Narrow("$file", "f").EndEntry();
  return bytes.Bytes();
}

TEST_F(HttpErrorImportTest, CutOffBytesKeepOnlyTheWholeEntriesBeforeTheCut) {
  size_t firstEnd = 0;
  const std::vector<uint8_t> full = TwoEntries(&firstEnd);
  for (size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const Common::Error imported = Import({full.begin(), full.begin() + length});
    if (length < firstEnd) {
      ASSERT_EQ(ChainLength(imported), 1u);
      EXPECT_EQ(imported.GetCode(), AccountServer::ErrorCodes::kUnreadableHttpError);
    } else if (length < full.size()) {
      ASSERT_EQ(ChainLength(imported), 1u);
      EXPECT_EQ(imported.GetCode(), 0x10u);
    } else {
      ASSERT_EQ(ChainLength(imported), 2u);
      EXPECT_EQ(imported.GetHead()->next->code, 0x20u);
    }
  }
}

TEST_F(HttpErrorImportTest, InvalidEntryEndsTheChainThere) {
  struct Case {
    const char* what;
    ErrorBytesBuilder second;
  };
  std::vector<Case> cases;
  cases.push_back({"unknown type byte", ErrorBytesBuilder()});
  cases.back().second.Entry(0x20, 2, "").Text("p").Byte('X').Text("v").EndEntry();
  cases.push_back({"invalid UTF-8 in a W value", ErrorBytesBuilder()});
  cases.back().second.Entry(0x20, 2, "").Wide("w", "\xC3(").EndEntry();
  cases.push_back({"overlong UTF-8 in a W value", ErrorBytesBuilder()});
  cases.back().second.Entry(0x20, 2, "").Wide("w", "\xC0\x80").EndEntry();
  cases.push_back({"invalid UTF-8 in the message", ErrorBytesBuilder()});
  cases.back().second.Entry(0x20, 2, "\xFF").EndEntry();
  cases.push_back({"error code 0", ErrorBytesBuilder()});
  cases.back().second.Entry(0, 2, "").EndEntry();
  // The record joins names with commas; such a name would shift every lookup.
  cases.push_back({"a parameter name holding a comma", ErrorBytesBuilder()});
  cases.back().second.Entry(0x20, 2, "").Text("a,b").Byte('A').Text("x").EndEntry();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorBytesBuilder bytes;
    bytes.Version().Entry(0x10, 1, "first").EndEntry();
    std::vector<uint8_t> all = bytes.Bytes();
    const std::vector<uint8_t> second = c.second.Bytes();
    all.insert(all.end(), second.begin(), second.end());
    // A valid entry after the bad one must not be read either.
    const std::vector<uint8_t> third = ErrorBytesBuilder().Entry(0x30, 3, "").EndEntry().Bytes();
    all.insert(all.end(), third.begin(), third.end());

    const Common::Error imported = Import(all);
    ASSERT_EQ(ChainLength(imported), 1u);
    EXPECT_EQ(imported.GetCode(), 0x10u);
  }
}

TEST_F(HttpErrorImportTest, UnreadableHandleImportsAsAFailureAndIsFreed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"another version", ErrorBytesBuilder().Version(2).Entry(5, 1, "m").EndEntry().Bytes()},
      {"malformed first entry", ErrorBytesBuilder().Version().Entry(5, 1, "m").Bytes()},
      {"version byte only", ErrorBytesBuilder().Version().Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHttp::Reset();
    const Common::Error imported = Import(c.bytes);
    ASSERT_EQ(ChainLength(imported), 1u);
    EXPECT_EQ(imported.GetCode(), AccountServer::ErrorCodes::kUnreadableHttpError);
    const auto decoded =
        AccountServer::DecodeError(Export(imported).data(), Export(imported).size());
    ASSERT_EQ(decoded.records.size(), 1u);
    EXPECT_EQ(decoded.records[0].message, AccountServer::kUnreadableHttpErrorMessage);
    EXPECT_EQ(decoded.records[0].Module(), Common::kModuleName);
    EXPECT_EQ(FakeHttp::GetCalls().deleteError, 1);
  }
}

TEST_F(HttpErrorImportTest, LocationParametersAreJudgedByNameAndType) {
  const Common::Error imported = Import(ErrorBytesBuilder()
                                            .Version()
                                            .Entry(9, 1, "")
                                            .Num("$file", 3)
                                            .Narrow("$line", "12")
                                            .Num("$line", 0x100000007ull)
                                            .Narrow("$func", "F")
                                            .EndEntry()
                                            .Bytes());
  const Common::ErrorRecord* r = imported.GetHead();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->file, nullptr);
  EXPECT_STREQ(r->function, "F");
  EXPECT_EQ(r->line, 7) << "only the low 32 bits of $line";
  EXPECT_STREQ(r->ops->names(r), "$file,$line");
  EXPECT_EQ(r->ops->number(r, "$file"), 3u);
  EXPECT_STREQ(r->ops->text(r, "$line"), "12");
}

TEST_F(HttpErrorImportTest, WideValuesAreAlignedWhateverPrecedesThem) {
  // Names of odd and even lengths shift the value bytes by one each time.
  for (const std::string& name : {std::string("a"), std::string("ab"), std::string("abc")}) {
    SCOPED_TRACE(name);
    const Common::Error imported = Import(ErrorBytesBuilder()
                                              .Version()
                                              .Entry(9, 1, "")
                                              .Narrow(name, "x")
                                              .Wide("w1", "\xE4\xB8\xAD")
                                              .Num("n", 42)
                                              .Wide("w2", "z")
                                              .EndEntry()
                                              .Bytes());
    const Common::ErrorRecord* r = imported.GetHead();
    ASSERT_NE(r, nullptr);
    const char16_t* w1 = r->ops->wideText(r, "w1");
    const char16_t* w2 = r->ops->wideText(r, "w2");
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w1) % alignof(char16_t), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w2) % alignof(char16_t), 0u);
    EXPECT_EQ(std::u16string(w1), u"\u4e2d");
    EXPECT_EQ(std::u16string(w2), u"z");
    EXPECT_EQ(r->ops->number(r, "n"), 42u);
    EXPECT_STREQ(r->ops->text(r, name.c_str()), "x");
    EXPECT_EQ(r->ops->text(r, "w1"), nullptr);
  }
}

TEST_F(HttpErrorImportTest, ClonedRecordReadsTheSame) {
  const Common::Error imported =
      Import(ErrorBytesBuilder().Version().Entry(9, 1, "msg").Narrow("k", "v").EndEntry().Bytes());
  const Common::Error shared = imported;
  Common::Error changed = imported;
  changed.SetCause(FakeHttp::MakeFailure({{1, 1, "cause"}}));  // head is shared: cloned
  ASSERT_NE(changed.GetHead(), imported.GetHead());
  const Common::ErrorRecord* clone = changed.GetHead();
  EXPECT_STREQ(clone->ops->text(clone, "k"), "v");
  std::u16string message;
  clone->ops->message(message, clone);
  EXPECT_EQ(message, u"msg");
  EXPECT_EQ(imported.GetHead()->next, nullptr);
}

TEST_F(HttpErrorImportTest, FileAndFunctionNamesAreInterned) {
  const std::vector<uint8_t> bytes = ErrorBytesBuilder()
                                         .Version()
                                         .Entry(9, 1, "")
                                         .Narrow("$file", "libhttp/src/transfer")
                                         .Narrow("$func", "Perform")
                                         .EndEntry()
                                         .Bytes();
  const Common::Error first = Import(bytes);
  const Common::Error second = Import(bytes);
  EXPECT_EQ(first.GetHead()->file, second.GetHead()->file);
  EXPECT_EQ(first.GetHead()->function, second.GetHead()->function);
  EXPECT_EQ(first.GetHead()->file, AccountServer::InternName("libhttp/src/transfer"));
  EXPECT_NE(AccountServer::InternName("a"), AccountServer::InternName("b"));
}

}  // namespace
