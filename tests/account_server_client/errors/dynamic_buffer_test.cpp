// DynamicBuffer: growth rule, zero appends, in-place writes and giving up the array.
#include "errors/dynamic_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Common::DynamicBuffer;

// An empty buffer has null data and size 0, which makes an empty range and so an empty vector.
std::vector<uint8_t> Content(const DynamicBuffer& buffer) {
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

TEST(DynamicBuffer, StartsEmptyAndGrowsByHalfAgain) {
  DynamicBuffer buffer;
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), 0u);
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_TRUE(buffer.Append(ten, 10));
  EXPECT_EQ(buffer.Capacity(), 10u) << "the first append allocates exactly";
  // 11 bytes are needed and 10 are there; half again gives 10 + 5 = 15.
  EXPECT_TRUE(buffer.Append(ten, 1));
  EXPECT_EQ(buffer.Capacity(), 15u);
  // 11 + 4 = 15 fills the capacity exactly, which still counts as fitting.
  EXPECT_TRUE(buffer.Append(ten, 4));
  EXPECT_EQ(buffer.Capacity(), 15u) << "no growth while it fits";
  // 115 bytes are needed, but half again of 15 is only 22, so the capacity becomes the need
  // itself.
  EXPECT_TRUE(buffer.Append(nullptr, 100));
  EXPECT_EQ(buffer.Capacity(), 115u) << "grows to the need when half again is not enough";
  EXPECT_EQ(buffer.Size(), 115u);
  const std::vector<uint8_t> content = Content(buffer);
  EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.begin() + 15),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 1, 2, 3, 4}))
      << "bytes survive growth";
}

TEST(DynamicBuffer, AppendWithoutSourceAddsZeros) {
  DynamicBuffer buffer;
  const uint8_t one = 0xAB;
  buffer.Append(&one, 1);
  buffer.Append(nullptr, 4);
  EXPECT_EQ(Content(buffer), (std::vector<uint8_t>{0xAB, 0, 0, 0, 0}));
}

TEST(DynamicBuffer, WritePatchesBytesInPlace) {
  DynamicBuffer buffer;
  buffer.Append(nullptr, 6);
  const uint8_t word[4] = {1, 2, 3, 4};
  // Overwrites offsets 2 to 5 of 6. Write never extends the buffer, so the range has to be
  // appended first.
  buffer.Write(2, word, 4);
  EXPECT_EQ(Content(buffer), (std::vector<uint8_t>{0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(buffer.Size(), 6u);
}

TEST(DynamicBuffer, WritePastTheEndIsRefused) {
  // The mode is fixed at the first assertion of a process, so it has to be set before the refused
  // write.
  setenv("VELMORA_SAFE_ASSERT", "-1", 1);  // the refusal is reported; keep it quiet here
  DynamicBuffer buffer;
  buffer.Append(nullptr, 4);
  const uint8_t word[4] = {1, 2, 3, 4};
  // 2 + 4 = 6 is past the size of 4. The write is refused as a whole: offsets 2 and 3 would fit
  // but stay zero.
  buffer.Write(2, word, 4);
  EXPECT_EQ(Content(buffer), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(buffer.Capacity(), 4u);
}

TEST(DynamicBuffer, ReleaseGivesUpTheArray) {
  DynamicBuffer buffer;
  const uint8_t bytes[3] = {7, 8, 9};
  buffer.Append(bytes, 3);
  // The caller now owns the array and has to free it with delete[], as this pointer type does.
  std::unique_ptr<uint8_t[]> released(buffer.Release());
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(released[2], 9);
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), 0u);
  buffer.Append(bytes, 1);
  EXPECT_EQ(buffer.Capacity(), 1u) << "a released buffer starts over";
}

}  // namespace
