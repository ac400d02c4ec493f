// Error values and the record kinds they are made of: layout of each kind,
// parameter lookups, reference counting, SetCause, FindCode and GetNext.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "account_server/error.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "record_kinds.h"

namespace {

using Common::Error;
using Common::ErrorRecord;
using Common::MakeError;

// The two halves of the site differ, so a value cut to 32 bits or with swapped halves would be
// noticed.
constexpr Common::LineTag kTag{0x1111111122222222, "core/test/records", "MakeIt", 42};

const ErrorRecord* Head(const Error& error) { return error.GetHead(); }

std::u16string Message(const Error& error) {
  // The starting text shows up in a failure if message appends or leaves the string alone.
  std::u16string out = u"not replaced";
  Head(error)->ops->message(out, Head(error));
  return out;
}

// The reference is the offset of the message text from the start of the record, and 0 means that
// there is no text.
uint64_t MessageRef(const Error& error) {
  return Common::ReadRecordWord64(Head(error), Common::kMessageRefOffset);
}

const char* Names(const Error& error) { return Head(error)->ops->names(Head(error)); }

// Tells whether a pointer lies in the record's own allocation. size covers the header and the
// texts behind it, and the end is exclusive.
bool InsideBlock(const ErrorRecord* record, const void* pointer) {
  const auto* start = reinterpret_cast<const unsigned char*>(record);
  const auto* at = static_cast<const unsigned char*>(pointer);
  return at >= start && at < start + record->size;
}

TEST(ErrorValue, DefaultIsSuccess) {
  const Error success;
  EXPECT_EQ(success.GetCode(), 0u);
  EXPECT_FALSE(success.IsFailure());
  EXPECT_EQ(success.GetHead(), nullptr);
  EXPECT_EQ(success.GetNext().GetHead(), nullptr);
  // Code 0 matches nothing in an empty chain; the result is again an empty value.
  EXPECT_EQ(success.FindCode(0).GetHead(), nullptr);
  const Error copy = Common::kSuccess;
  EXPECT_EQ(copy.GetHead(), nullptr);
}

TEST(ErrorRecord, PlainRecordKeepsTheSiteAndHasNoMessage) {
  const Error error = MakeError(kTag, 0x123);
  const ErrorRecord* record = Head(error);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->refs, 1);
  EXPECT_EQ(error.GetCode(), 0x123u);
  EXPECT_TRUE(error.IsFailure());
  EXPECT_EQ(record->next, nullptr);
  EXPECT_EQ(record->site, 0x1111111122222222u);
  // This compares addresses, not characters. The record keeps the tag's pointers, so the strings
  // have to outlive it.
  EXPECT_EQ(record->file, kTag.file) << "file names are never copied";
  EXPECT_EQ(record->function, kTag.function);
  EXPECT_EQ(record->line, 42);
  EXPECT_EQ(record->size, Common::kPlainRecordHeaderSize);
  EXPECT_EQ(Message(error), u"");
}

// The text is stored as narrow bytes and widened when it is read: 7 bytes and a terminator make
// the 8 added to the header size. Bytes from 0x80 up become the units with the same value, without
// sign extension.
TEST(ErrorRecord, NarrowMessageIsWidenedByteByByte) {
  const Error error = MakeError(kTag, 1, "caf\xE9 \x80\xFF");
  EXPECT_EQ(Message(error), u"caf\u00E9 \u0080\u00FF");
  EXPECT_EQ(MessageRef(error), Common::kMessageRecordHeaderSize);
  EXPECT_EQ(Head(error)->size, Common::kMessageRecordHeaderSize + 8);
}

TEST(ErrorRecord, NullNarrowMessageStoresNoText) {
  // The cast picks the narrow message form. Not even a terminator is stored for null, so the size
  // is that of the header alone.
  const Error error = MakeError(kTag, 1, static_cast<const char*>(nullptr));
  EXPECT_EQ(MessageRef(error), 0u);
  EXPECT_EQ(Message(error), u"");
  EXPECT_EQ(Head(error)->size, Common::kMessageRecordHeaderSize);
}

// The unpaired surrogate D800 shows that the text is neither validated nor converted. Three units
// and a terminator take 4 * 2 bytes.
TEST(ErrorRecord, WideMessageIsCopiedUnchanged) {
  const std::u16string message = u"\u4E2D\xD800x";
  const Error error = MakeError(kTag, 1, message);
  EXPECT_EQ(Message(error), message);
  EXPECT_EQ(Head(error)->size, Common::kMessageRecordHeaderSize + 4 * 2);
}

TEST(ErrorRecord, HttpStatusKindAnswersItsNumber) {
  // The 64-bit number after the message selects this record kind.
  const Error error = MakeError(kTag, 0x02470404, u"Not found", uint64_t{404});
  const ErrorRecord* record = Head(error);
  EXPECT_EQ(record->ops->number(record, "HttpStatus"), 404u);
  EXPECT_EQ(record->ops->number(record, "httpstatus"), 0u) << "lookups are case-sensitive";
  // A name is answered only by the lookup of its type; the text lookup gives null for a number.
  EXPECT_EQ(record->ops->text(record, "HttpStatus"), nullptr);
  EXPECT_STREQ(Names(error), "HttpStatus,$module");
  EXPECT_EQ(Message(error), u"Not found");
  EXPECT_EQ(MessageRef(error), Common::kHttpStatusHeaderSize);
  // "Not found" has 9 units, so 10 with the terminator, at 2 bytes each.
  EXPECT_EQ(record->size, Common::kHttpStatusHeaderSize + 10 * 2);
}

TEST(ErrorRecord, HttpResponseKindKeepsUriInsideTheBlock) {
  const Error error = MakeError(kTag, 0x02950001, u"Failed", "https://as/x", 0xFFFFFFFFu);
  const ErrorRecord* record = Head(error);
  const char* uri = record->ops->text(record, "uri");
  ASSERT_NE(uri, nullptr);
  EXPECT_STREQ(uri, "https://as/x");
  EXPECT_TRUE(InsideBlock(record, uri));
  // Sign extension would turn this into a 64-bit value with all bits set.
  EXPECT_EQ(record->ops->number(record, "status"), 0xFFFFFFFFu) << "zero-extended, not signed";
  EXPECT_STREQ(Names(error), "uri,status,$module");
  EXPECT_EQ(Message(error), u"Failed");
  // "Failed" takes 7 units with its terminator, 14 bytes, and the URI takes 12 characters and a
  // terminator, 13 bytes.
  EXPECT_EQ(record->size, Common::kHttpResponseHeaderSize + 7 * 2 + 13);
}

TEST(ErrorRecord, HttpResponseKindWithoutUri) {
  const Error error = MakeError(kTag, 0x02950001, u"Failed", nullptr, 500);
  const ErrorRecord* record = Head(error);
  // A missing URI is null and not an empty string, and its stored reference is 0.
  EXPECT_EQ(record->ops->text(record, "uri"), nullptr);
  EXPECT_EQ(Common::ReadRecordWord64(record, Common::kHttpResponseUriRefOffset), 0u);
  EXPECT_EQ(record->ops->number(record, "uri"), 0u);
}

TEST(ErrorRecord, EveryKindAnswersTheModuleNameAndNothingElse) {
  for (const Error& error : ErrorsTest::EveryRecordKind(kTag)) {
    SCOPED_TRACE(error.GetCode());
    const ErrorRecord* record = Head(error);
    EXPECT_STREQ(record->ops->text(record, "$module"), "account_server_client_glx_40618");
    EXPECT_EQ(record->ops->text(record, "$Module"), nullptr);
    EXPECT_EQ(record->ops->wideText(record, "$module"), nullptr);
    EXPECT_EQ(record->ops->number(record, "$module"), 0u);
    const std::string names = Names(error);
    // "$module" is 7 characters long and ends the list of names for each kind.
    EXPECT_EQ(names.substr(names.size() - 7), "$module");
  }
}

TEST(ErrorRecord, CloneIsAByteCopyWithItsOwnTexts) {
  Error error = MakeError(kTag, 7, u"message", "https://as/y", 503);
  // Gives the original a cause, so that the null next of the clone below means something.
  error.SetCause(MakeError(kTag, 8));
  const Error clone(Common::CloneRecord(Head(error)));
  // CloneRecord returns a record with one reference and the Error adds another. Giving back the
  // first leaves the Error as the only holder, so the record is freed with it.
  Common::Detail::ReleaseChain(const_cast<ErrorRecord*>(Head(clone)));  // the clone's own 1
  const ErrorRecord* copy = Head(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->refs, 1);
  EXPECT_EQ(copy->next, nullptr) << "a clone has no cause";
  ASSERT_EQ(copy->size, Head(error)->size);
  // The comparison starts at ops because the fields before it include the reference count and the
  // cause, which belong to each record separately.
  EXPECT_EQ(
      std::memcmp(reinterpret_cast<const unsigned char*>(copy) + offsetof(ErrorRecord, ops),
                  reinterpret_cast<const unsigned char*>(Head(error)) + offsetof(ErrorRecord, ops),
                  copy->size - offsetof(ErrorRecord, ops)),
      0);
  const char* uri = copy->ops->text(copy, "uri");
  EXPECT_STREQ(uri, "https://as/y");
  EXPECT_TRUE(InsideBlock(copy, uri)) << "text references are offsets, valid in the copy";
  EXPECT_EQ(Message(clone), u"message");
}

TEST(ErrorValue, CopiesAndAssignmentsShareTheHead) {
  Error error = MakeError(kTag, 1);
  const ErrorRecord* record = Head(error);
  {
    const Error copy = error;
    EXPECT_EQ(copy.GetHead(), record);
    EXPECT_EQ(record->refs, 2);
    Error assigned;
    assigned = copy;
    EXPECT_EQ(record->refs, 3);
    // Here error and copy hold references too, so the count is what shows a mistake: an unbalanced
    // take or release would leave it at 2 or 4.
    assigned = assigned;
    EXPECT_EQ(record->refs, 3) << "self-assignment keeps the count";
    // A move hands the reference over, so the count stays and the source becomes a success value.
    Error moved = std::move(assigned);
    EXPECT_EQ(record->refs, 3);
    EXPECT_EQ(assigned.GetHead(), nullptr);
  }
  EXPECT_EQ(record->refs, 1);
}

// A success value has no record to attach a cause to, so it becomes the cause itself and shares
// its record.
TEST(ErrorValue, SetCauseOnSuccessSharesTheCause) {
  const Error cause = MakeError(kTag, 2);
  Error error;
  error.SetCause(cause);
  EXPECT_EQ(error.GetHead(), cause.GetHead());
  EXPECT_EQ(cause.GetHead()->refs, 2);
}

// With a single reference nobody else can see the change, so linking in place is allowed.
TEST(ErrorValue, SetCauseOnAnUnsharedHeadLinksInPlace) {
  const Error cause = MakeError(kTag, 2);
  Error error = MakeError(kTag, 1);
  const ErrorRecord* head = Head(error);
  error.SetCause(cause);
  EXPECT_EQ(error.GetHead(), head) << "an unshared head is changed, not cloned";
  EXPECT_EQ(head->next, cause.GetHead());
  EXPECT_EQ(cause.GetHead()->refs, 2);
}

TEST(ErrorValue, SetCauseReplacesEarlierCauses) {
  const Error old = MakeError(kTag, 2);
  const Error replacement = MakeError(kTag, 3);
  Error error = MakeError(kTag, 1);
  error.SetCause(old);
  ASSERT_EQ(old.GetHead()->refs, 2);
  error.SetCause(replacement);
  EXPECT_EQ(old.GetHead()->refs, 1) << "the old cause was released";
  EXPECT_EQ(Head(error)->next, replacement.GetHead());
  // A success value as the cause removes the link and releases the earlier cause.
  error.SetCause(Error());
  EXPECT_EQ(Head(error)->next, nullptr);
  EXPECT_EQ(replacement.GetHead()->refs, 1);
}

TEST(ErrorValue, SetCauseOnASharedHeadClonesIt) {
  const Error first = MakeError(kTag, 2);
  const Error second = MakeError(kTag, 3);
  Error error = MakeError(kTag, 1, "head");
  error.SetCause(first);
  // The second holder makes the head shared, so changing it in place would change this copy's
  // chain as well.
  const Error copy = error;
  const ErrorRecord* shared = Head(copy);

  error.SetCause(second);
  EXPECT_NE(error.GetHead(), shared);
  EXPECT_EQ(Head(error)->refs, 1);
  EXPECT_EQ(Head(error)->next, second.GetHead());
  EXPECT_EQ(Message(error), u"head");
  EXPECT_EQ(shared->refs, 1) << "only the copy holds the old head now";
  EXPECT_EQ(shared->next, first.GetHead()) << "the copy's chain is unchanged";
  // Held by first and by the old head. The clone starts without a cause and so takes no reference
  // to it.
  EXPECT_EQ(first.GetHead()->refs, 2);
}

TEST(ErrorValue, FindCodeAndGetNextShareTheChain) {
  Error error = MakeError(kTag, 1);
  Error middle = MakeError(kTag, 2);
  // The temporary goes away after this statement, and its record lives on through the link from
  // middle.
  middle.SetCause(MakeError(kTag, 3));
  error.SetCause(middle);

  // The search starts with the head itself, not with its cause.
  EXPECT_EQ(error.FindCode(1).GetHead(), error.GetHead());
  const Error found = error.FindCode(2);
  EXPECT_EQ(found.GetHead(), middle.GetHead());
  // The result is the rest of the chain from the match on, so its causes can still be reached.
  EXPECT_EQ(found.GetNext().GetCode(), 3u);
  EXPECT_FALSE(error.FindCode(4).IsFailure());
  EXPECT_EQ(error.GetNext().GetHead(), middle.GetHead());
  // The steps go from 1 to 2 to 3 and then to an empty value, which ends the chain.
  EXPECT_FALSE(error.GetNext().GetNext().GetNext().IsFailure());
}

// IsFailure goes by the code and not by whether a record exists.
TEST(ErrorValue, RecordWithCodeZeroReadsAsSuccess) {
  const Error error = MakeError(kTag, 0);
  EXPECT_NE(error.GetHead(), nullptr);
  EXPECT_FALSE(error.IsFailure());
}

TEST(ErrorValue, ThrownCopiesAreReleased) {
  const Error error = MakeError(kTag, 9);
  try {
    throw error;
  } catch (const Error& caught) {
    EXPECT_EQ(caught.GetHead(), error.GetHead());
    // The second reference is the exception object's. Catching by reference adds none, and the
    // object is destroyed when the handler ends.
    EXPECT_EQ(error.GetHead()->refs, 2);
  }
  EXPECT_EQ(error.GetHead()->refs, 1);
}

TEST(ErrorValue, ThreadsShareRecordsThroughAtomicCounts) {
  Error error = MakeError(kTag, 1, "shared");
  error.SetCause(MakeError(kTag, 2));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The threads share one Error by reference and only read it; each copies it for itself.
    // Copying raises the head's count and GetNext the cause's, so both are changed from 8 threads
    // at once.
    threads.emplace_back([&error] {
      for (int i = 0; i < 20000; ++i) {
        const Error copy = error;
        const Error cause = copy.GetNext();
        EXPECT_EQ(cause.GetCode(), 2u);
      }
    });
  }
  // The counts may be compared only after all threads have ended and released their copies.
  for (std::thread& thread : threads) thread.join();
  // A lost update among the 160000 copies would leave a count other than 1 or free the record too
  // early.
  EXPECT_EQ(Head(error)->refs, 1);
  EXPECT_EQ(Head(error)->next->refs, 1);
}

}  // namespace
