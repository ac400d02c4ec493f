// The growing printf stream.
#include "http_objects/string_stream.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(BufferedStringStreamTest, GrowsToTwiceThePreviousCapacityPlusOne) {
  struct Case {
    size_t length;
    uint32_t capacity;
  };
  for (const Case& c :
       {Case{1024, 1024}, Case{1025, 2049}, Case{2049, 2049}, Case{2050, 4099}, Case{5000, 8199}}) {
    SCOPED_TRACE(c.length);
    AccountServer::BufferedStringStream<1024> stream;
    const std::string text(c.length, 'x');
    stream.Printf("%s", text.c_str());
    EXPECT_EQ(stream.GetString(), text);
    EXPECT_EQ(stream.GetCapacity(), c.capacity);
  }
}

TEST(BufferedStringStreamTest, PiecesAppendAcrossGrowth) {
  AccountServer::BufferedStringStream<1024> stream;
  stream.Printf("%s://", "ab");
  stream.Printf("%s", "h");
  EXPECT_EQ(stream.GetString(), "ab://h");

  const std::string big(3000, 'y');
  stream.Printf("%s:%lu", big.c_str(), 81ul);
  EXPECT_EQ(stream.GetString(), "ab://h" + big + ":81");
  EXPECT_EQ(stream.GetLength(), 6u + 3000u + 3u);
}

TEST(BufferedStringStreamTest, FormattingFailureAppendsNothingAndEnds) {
  // In the C locale a wide character above 0xFF cannot be converted: vsnprintf
  // reports failure, which must neither loop nor grow for ever.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  std::setlocale(LC_ALL, "C");
  AccountServer::BufferedStringStream<1024> stream;
  stream.Printf("%s", "before");
  const wchar_t unconvertible[] = {0x4E2D, 0};
  stream.Printf("%ls", unconvertible);
  stream.Printf("%s", "-after");
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_TRUE(stream.FormatFailed());
  EXPECT_EQ(stream.GetString(), "before-after");
  EXPECT_EQ(stream.GetCapacity(), 1024u);
}

}  // namespace
