// UTF-8 to UTF-16 decoding with its clean flag, and UTF-16 to UTF-8 encoding.
#include "errors/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Common::Utf16ToUtf8;
using Common::Utf8ToUtf16;

// After a broken sequence decoding resumes at the very next byte: E2 82 "A" gives two U+FFFD and
// then "A". Overlong forms are decoded but flagged: C1 81 is (1 << 6) | 1 = 0x41, "A". F4 90 80 80
// is complete but encodes 0x110000, so all four bytes give one U+FFFD.
TEST(Utf8ToUtf16, DecodesAndFlagsUncleanInput) {
  const struct {
    const char* name;
    // Some literals are split before "A" or "b" because a hex escape would otherwise swallow that
    // letter as another digit.
    std::string bytes;
    std::u16string units;
    bool clean;
  } cases[] = {
      {"ascii", "abc", u"abc", true},
      {"two bytes", "\xC3\xA9", u"\u00E9", true},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC", true},
      {"four bytes", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
      {"encoded surrogate is kept and clean", "\xED\xA0\x80", u"\xD800", true},
      {"lone continuation", "\x80", u"\uFFFD", false},
      {"lead at the end", "\xC3", u"\uFFFD", false},
      {"lead without enough continuations",
       "\xE2\x82"
       "A",
       u"\uFFFD\uFFFDA", false},
      {"byte that never starts a sequence",
       "\xF8"
       "A",
       u"\uFFFDA", false},
      {"overlong two bytes", "\xC1\x81", u"A", false},
      {"overlong three bytes", "\xE0\x81\x81", u"A", false},
      {"four bytes below 0x10000", "\xF0\x80\x81\x81", u"A", false},
      {"four bytes above 0x10FFFF",
       "\xF4\x90\x80\x80"
       "A",
       u"\uFFFDA", false},
      {"decoding goes on after a bad byte",
       "a\xFF"
       "b\xC3\xA9",
       u"a\uFFFDb\u00E9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected flag, so a call that never writes it fails the test.
    bool clean = !c.clean;
    EXPECT_EQ(Utf8ToUtf16(c.bytes.c_str(), &clean), c.units);
    EXPECT_EQ(clean, c.clean);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.units);
  }
}

TEST(Utf8ToUtf16, StopsAtNulAndTakesNull) {
  // The string built with length 3 holds the NUL and the "b", so it shows that the std::string
  // overload stops there too.
  const char text[] = {'a', 0, 'b', 0};
  EXPECT_EQ(Utf8ToUtf16(text), u"a");
  EXPECT_EQ(Utf8ToUtf16(std::string(text, 3)), u"a");
  // Starts false, so null input has to set it to true.
  bool clean = false;
  EXPECT_EQ(Utf8ToUtf16(static_cast<const char*>(nullptr), &clean), u"");
  EXPECT_TRUE(clean);
}

// The rows sit on the length limits: U+07FF is the last two-byte value and U+0800 the first
// three-byte one. A surrogate without its partner is encoded alone in three bytes, D800 as ED A0
// 80, which Utf8ToUtf16 turns back into D800.
TEST(Utf16ToUtf8, EncodesEveryUnit) {
  const struct {
    const char* name;
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {"ascii", u"az", "az"},
      {"two bytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
      {"three bytes", u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone high surrogate", u"\xD800", "\xED\xA0\x80"},
      {"high surrogate then a letter",
       u"\xD800"
       u"A",
       "\xED\xA0\x80"
       "A"},
      {"lone low surrogate", u"\xDC00", "\xED\xB0\x80"},
      {"low before high", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8(c.units), c.bytes);
  }
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\0b", 3)), "a");
}

}  // namespace
