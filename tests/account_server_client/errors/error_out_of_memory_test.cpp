// Error records when memory runs out, and the release of very long chains, with
// array allocation replaced by a switchable, counting one.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "account_server/client.h"
#include "account_server/error_codes.h"
#include "api/exported_error.h"
#include "errors/dynamic_buffer.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "failing_allocator.h"
#include "record_kinds.h"

namespace {

using Common::Error;
using Common::MakeError;

constexpr Common::LineTag kTag = {0x1234, "core/test/oom", "Make", 3};

TEST(ErrorOutOfMemory, EveryKindFallsBackToTheStaticRecord) {
  const Common::ErrorRecord* oom = Common::OutOfMemoryRecord();
  // The static record is shared by the whole process, so the test compares with its count at the
  // start and not with a fixed number.
  const int32_t refsBefore = oom->refs;
  {
    // Array allocations fail until the end of this block. The errors in kinds are declared later
    // and so are released first, while allocation still fails; releasing them needs no memory.
    ErrorsTest::ArrayAllocationsFail failing;
    const auto kinds = ErrorsTest::EveryRecordKind(kTag);
    for (const Error& error : kinds) {
      EXPECT_EQ(error.GetHead(), oom);
      EXPECT_EQ(error.GetCode(), AccountServer::ErrorCodes::kOutOfMemory);
      EXPECT_TRUE(error.IsFailure());
    }
    // Each of the five errors holds one reference to the same record, as an ordinary record would
    // be held.
    EXPECT_EQ(oom->refs, refsBefore + 5);
  }
  EXPECT_EQ(oom->refs, refsBefore) << "the static record is never released below its own 1";
  EXPECT_GE(oom->refs, 1);
  EXPECT_EQ(oom->site, 0u);
  EXPECT_EQ(oom->file, nullptr);
  EXPECT_EQ(oom->function, nullptr);
  EXPECT_EQ(oom->line, 0);
  EXPECT_STREQ(oom->ops->text(oom, "$module"), Common::kModuleName);
  // Starts with text to show that message replaces the string even when the record has no message.
  std::u16string message = u"x";
  oom->ops->message(message, oom);
  EXPECT_EQ(message, u"");
}

TEST(ErrorOutOfMemory, StaticRecordSurvivesManyHoldersAndCauses) {
  Error first;
  {
    ErrorsTest::ArrayAllocationsFail failing;
    first = MakeError(kTag, 1);
  }
  for (int i = 0; i < 1000; ++i) {
    Error copy = first;
    // Allocation works again here, so this is an ordinary record. At the peak the static record
    // has four references: its own, first's, copy's and the one held as a cause.
    Error other = MakeError(kTag, 2);
    other.SetCause(copy);  // the static record is held as a cause and released again
  }
  EXPECT_EQ(first.GetHead(), Common::OutOfMemoryRecord());
  EXPECT_EQ(first.GetHead()->refs, 2);  // its own reference and first's
}

TEST(ErrorOutOfMemory, FailedCloneLeavesTheValueUnchanged) {
  Error error = MakeError(kTag, 1, "head");
  const Error oldCause = MakeError(kTag, 2);
  error.SetCause(oldCause);
  // Sharing the head forces SetCause to clone it, and that clone is the allocation that fails
  // below.
  const Error copy = error;
  const Error newCause = MakeError(kTag, 3);
  {
    ErrorsTest::ArrayAllocationsFail failing;
    error.SetCause(newCause);
  }
  EXPECT_EQ(error.GetHead(), copy.GetHead());
  // The old cause is still linked, so it may be released only after the clone has succeeded.
  EXPECT_EQ(error.GetHead()->next, oldCause.GetHead());
  EXPECT_EQ(newCause.GetHead()->refs, 1) << "the reference taken on the cause was given back";
}

TEST(ErrorOutOfMemory, SerializingThrowsAndLeaksNothing) {
  const Error error = MakeError(kTag, 1, "message");
  const int64_t live = ErrorsTest::LiveArrays();
  {
    ErrorsTest::ArrayAllocationsFail failing;
    EXPECT_THROW(AccountServer::ToExportedError(error), std::bad_alloc);
  }
  // Whatever was allocated before the exception has been freed again.
  EXPECT_EQ(ErrorsTest::LiveArrays(), live);
  AccountServer_Error* handle = AccountServer::ToExportedError(error);
  ASSERT_NE(handle, nullptr);
  // The exported handle is a single array, owned by the caller until AccountServer_DeleteError
  // frees it.
  EXPECT_EQ(ErrorsTest::LiveArrays(), live + 1);
  AccountServer_DeleteError(handle);
  EXPECT_EQ(ErrorsTest::LiveArrays(), live);
}

TEST(ErrorOutOfMemory, BufferAppendThrowsAndKeepsItsBytes) {
  Common::DynamicBuffer buffer;
  const uint8_t byte = 1;
  buffer.Append(&byte, 1);
  ErrorsTest::ArrayAllocationsFail failing;
  // 11 bytes do not fit into the capacity of 1, so the append has to allocate. Size and content
  // change only after that succeeds.
  EXPECT_THROW(buffer.Append(nullptr, 10), std::bad_alloc);
  EXPECT_EQ(buffer.Size(), 1u);
  EXPECT_EQ(buffer.Data()[0], 1);
}

TEST(ErrorChainRelease, LongChainIsFreedIteratively) {
  const int64_t live = ErrorsTest::LiveArrays();
  {
    Error chain;
    for (int i = 0; i < 100000; ++i) {
      // Codes start at 1 because a record with code 0 reads as success.
      Error head = MakeError(kTag, static_cast<uint32_t>(i + 1));
      head.SetCause(chain);
      // The new head becomes the chain, and the assignment drops chain's own hold on the old one,
      // which lives on as the cause. Each record thus has one holder at the end, and releasing
      // chain frees all 100000. A recursive release would need a stack frame for each of them.
      chain = head;
    }
    EXPECT_EQ(ErrorsTest::LiveArrays(), live + 100000);
    EXPECT_EQ(chain.GetCode(), 100000u);
  }
  EXPECT_EQ(ErrorsTest::LiveArrays(), live) << "every record was freed";
}

TEST(ErrorChainRelease, FreeingStopsAtARecordHeldElsewhere) {
  const int64_t live = ErrorsTest::LiveArrays();
  Error tail = MakeError(kTag, 3);
  {
    Error head = MakeError(kTag, 1);
    Error middle = MakeError(kTag, 2);
    middle.SetCause(tail);
    head.SetCause(middle);
  }
  // head and middle are freed in turn. The walk stops at tail, which loses one reference but is
  // still held by the local value.
  EXPECT_EQ(ErrorsTest::LiveArrays(), live + 1);
  EXPECT_EQ(tail.GetHead()->refs, 1);
}

}  // namespace
