// The shared UTF-8 decoder under both of its rules, case by case.
#include "shared/utf8_to_utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Text::Utf8Rules;
using Text::Utf8ToUtf16;

// Feeds byte strings to Utf8ToUtf16 under each rule and checks the UTF-16 text and the clean flag
// that come back. The table holds one expected text per rule, because the rules part on sequences
// that can be decoded but are not well formed: for ED A0 80 one keeps the unit D800, the other
// gives three U+FFFD. A second test covers a null pointer.
TEST(SharedUtf8ToUtf16, BothRules) {
  const struct {
    const char* name;
    // A std::string with an explicit length can carry a NUL, but the decoder gets c_str(), so it
    // sees nothing behind the first NUL.
    std::string bytes;
    std::u16string kept;  // kKeepDecodable
    // Kept apart from the text, as the flag can be false without any U+FFFD: C1 81 gives a plain A
    // and is still not clean.
    bool keptClean;
    std::u16string replaced;  // kReplaceIllFormed
  } cases[] = {
      {"empty", "", u"", true, u""},
      {"ascii", "az", u"az", true, u"az"},
      {"shortest forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\xD83D\xDE00", true,
       u"\u00E9\u20AC\xD83D\xDE00"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", true, u"\xDBFF\xDFFF"},
      {"overlong two bytes", "\xC1\x81", u"A", false, u"\uFFFD\uFFFD"},
      {"overlong NUL", "\xC0\x80", std::u16string(1, u'\0'), false, u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x81\x81", u"A", false, u"\uFFFD\uFFFD\uFFFD"},
      {"four bytes below 0x10000", "\xF0\x80\x81\x81", u"A", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded high surrogate", "\xED\xA0\x80", u"\xD800", true, u"\uFFFD\uFFFD\uFFFD"},
      {"encoded low surrogate", "\xED\xBF\xBF", u"\xDFFF", true, u"\uFFFD\uFFFD\uFFFD"},
      {"last unit before the surrogates", "\xED\x9F\xBF", u"\uD7FF", true, u"\uD7FF"},
      {"above U+10FFFF",
       "\xF4\x90\x80\x80"
       "A",
       u"\uFFFDA", false, u"\uFFFD\uFFFD\uFFFD\uFFFDA"},
      {"lead F7", "\xF7\xBF\xBF\xBF", u"\uFFFD", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lone continuation", "\x80", u"\uFFFD", false, u"\uFFFD"},
      {"lead at the end", "\xC3", u"\uFFFD", false, u"\uFFFD"},
      {"cut three-byte sequence",
       "\xE2\x82"
       "A",
       u"\uFFFD\uFFFDA", false, u"\uFFFD\uFFFDA"},
      {"cut four-byte sequence at the end", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD", false,
       u"\uFFFD\uFFFD\uFFFD"},
      {"bytes that never lead", "\xF8\xFE\xFF", u"\uFFFD\uFFFD\uFFFD", false,
       u"\uFFFD\uFFFD\uFFFD"},
      {"decoding goes on after a bad byte",
       "a\xFF"
       "b\xC3\xA9",
       u"a\uFFFDb\u00E9", false, u"a\uFFFDb\u00E9"},
      {"stops at a NUL", std::string("a\0\xFF", 3), u"a", true, u"a"},
      {"NUL cuts a sequence", std::string("\xC3\0\xA9", 3), u"\uFFFD", false, u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so a decoder that leaves the flag alone fails
    // the check.
    bool clean = !c.keptClean;
    EXPECT_EQ(Utf8ToUtf16(c.bytes.c_str(), Utf8Rules::kKeepDecodable, &clean), c.kept);
    EXPECT_EQ(clean, c.keptClean);
    clean = false;
    EXPECT_EQ(Utf8ToUtf16(c.bytes.c_str(), Utf8Rules::kReplaceIllFormed, &clean), c.replaced);
    // No input encodes U+FFFD itself, so one in the expected text can only stand for replaced
    // bytes, and the flag needs no column of its own.
    EXPECT_EQ(clean, c.replaced.find(u'\uFFFD') == std::u16string::npos);
  }
}

TEST(SharedUtf8ToUtf16, NullIsEmptyAndClean) {
  for (const Utf8Rules rules : {Utf8Rules::kKeepDecodable, Utf8Rules::kReplaceIllFormed}) {
    bool clean = false;
    EXPECT_EQ(Utf8ToUtf16(nullptr, rules, &clean), u"");
    EXPECT_TRUE(clean);
  }
}

}  // namespace
