// Clone and destroy of record blocks, shared by every record kind.
#include "shared/record_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace {

using Common::ErrorRecord;

TEST(RecordBlock, CloneIsAByteCopyWithItsOwnCountAndNoCause) {
  const uint32_t size = Common::kPlainRecordHeaderSize + 5;
  auto* block = new unsigned char[size];
  std::memset(block, 0x5A, size);
  auto* record = new (block) ErrorRecord{7, 0x1234, nullptr, nullptr, 9, "f", "g", 3, size};
  record->next = record;  // any cause: the copy must not take it over
  std::memcpy(block + Common::kPlainRecordHeaderSize, "text", 5);

  ErrorRecord* copy = RecordBlock::Clone(record);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->refs, 1);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_EQ(copy->code, 0x1234u);
  const size_t after = offsetof(ErrorRecord, next) + sizeof(ErrorRecord*);
  EXPECT_EQ(
      std::memcmp(reinterpret_cast<unsigned char*>(copy) + after, block + after, size - after), 0);
  RecordBlock::Destroy(copy, nullptr);
  RecordBlock::Destroy(record, nullptr);
}

TEST(RecordBlock, TheStaticRecordIsNeverFreed) {
  static ErrorRecord fixed = {
      0, 0xFFF2, nullptr, nullptr, 0, nullptr, nullptr, 0, Common::kPlainRecordHeaderSize};
  RecordBlock::Destroy(&fixed, &fixed);  // a free of a static block would abort here
  EXPECT_EQ(fixed.code, 0xFFF2u);
}

}  // namespace
