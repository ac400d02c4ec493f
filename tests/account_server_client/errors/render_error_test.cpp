// The text form of error records and chains.
#include "errors/render_error.h"

#include <gtest/gtest.h>

#include <string>

#include "custom_record.h"
#include "errors/make_error.h"
#include "errors/utf.h"

namespace {

using Common::Error;
using Common::IndentLines;
using Common::MakeError;
using Common::RenderError;
using Common::RenderErrorChain;

// A site with null names: the expected texts then have no file or function row, but keep "line:
// 0x0".
constexpr Common::LineTag kNoSite = {0, nullptr, nullptr, 0};

TEST(RenderError, ChainExample) {
  const Common::LineTag tag{0x0000000100000002, "f", "g", 7};
  // The line break inside the message must not break the layout: "b" gets its own "| " row. Codes
  // print without leading zeros, so 0x02950004 becomes 0x2950004.
  Error error = MakeError(tag, 0x02950004, "a\nb");
  error.SetCause(MakeError(kNoSite, 0x00040014, "Access to the file is denied."));
  EXPECT_EQ(RenderErrorChain(error),
            u"Error 0x2950004: a\n"
            u"| b\n"
            u"| line: 0x100000002\n"
            u"| file: f:7\n"
            u"| function: g\n"
            u"| $module: account_server_client_glx_40618\n"
            u"|\n"
            u"| error 0x40014: Access to the file is denied.\n"
            u"| line: 0x0\n"
            u"| $module: account_server_client_glx_40618");
}

TEST(RenderError, SuccessIsTwoLines) {
  // The second argument picks the form. True gives the head of a chain, starting with "Error";
  // false gives a cause, starting with a line break and "| error" so that it can be appended to
  // earlier text.
  EXPECT_EQ(RenderError(Error(), true), u"Error 0x0\n| line: 0x0");
  EXPECT_EQ(RenderErrorChain(Error()), u"Error 0x0\n| line: 0x0");
  EXPECT_EQ(RenderError(Error(), false), u"\n| error 0x0\n| line: 0x0");
}

TEST(RenderError, HttpStatusParameterInHex) {
  // 404 is 0x194, as numeric parameters print in hexadecimal.
  const std::u16string text = RenderError(MakeError(kNoSite, 0x02470404, u"", uint64_t{404}), true);
  EXPECT_EQ(text,
            u"Error 0x2470404\n| line: 0x0\n| HttpStatus: 0x194\n"
            u"| $module: account_server_client_glx_40618")
      << "an empty message adds no colon";
}

TEST(RenderError, NarrowNamesAndPlacesAreWidenedByteByByte) {
  // The bytes C3 A9 must come out as two characters, U+00C3 and U+00A9, not as one decoded letter.
  // The lone E9 is not valid UTF-8, yet becomes U+00E9 instead of a replacement character.
  const Common::LineTag tag = {0xABCDEF, "d\xC3\xA9j\xC3\xA0", "f\xE9", 12};
  const std::u16string text = RenderError(MakeError(tag, 1), true);
  EXPECT_NE(text.find(u"| file: d\u00C3\u00A9j\u00C3\u00A0:12"), std::u16string::npos);
  EXPECT_NE(text.find(u"| function: f\u00E9"), std::u16string::npos);
  EXPECT_NE(text.find(u"| line: 0xabcdef"), std::u16string::npos) << "lower-case hexadecimal";
}

TEST(RenderError, ParameterValuesByTypeWithEmptyNamesKept) {
  // The empty second name still gets its row, "| : 0x7". The record is a local that outlives the
  // temporary Error pointing at its header.
  ErrorsTest::CustomRecord record = ErrorsTest::MakeCustomRecord("narrow,,wide,both");
  EXPECT_EQ(RenderError(Error(&record.header), false),
            u"\n| error 0x5: custom\n"
            u"| line: 0x0\n"
            u"| narrow: x\n"
            u"| : 0x7\n"
            u"| wide: y\n"
            u"| z\n"
            u"| both: y\n"
            u"| z");
}

TEST(RenderError, UriParameterIsDecodedAsUtf8) {
  const std::u16string text =
      RenderError(MakeError(kNoSite, 2, u"m", "https://h/\xC3\xA9", 500), true);
  // Here C3 A9 becomes the single character U+00E9, unlike the same bytes in a file name. 500
  // prints as 0x1f4.
  EXPECT_NE(text.find(u"| uri: https://h/\u00E9\n| status: 0x1f4\n"), std::u16string::npos)
      << Common::Utf16ToUtf8(text);
}

TEST(RenderError, ChainStopsAtARecordWithCodeZero) {
  Error error = MakeError(kNoSite, 1);
  Error zero = MakeError(kNoSite, 0);
  // The chain is 1, then 0, then 3. Code 0 ends the rendering, so neither that record nor the one
  // behind it may show up.
  zero.SetCause(MakeError(kNoSite, 3));
  error.SetCause(zero);
  const std::u16string text = RenderErrorChain(error);
  EXPECT_EQ(text.find(u"error 0x0"), std::u16string::npos);
  EXPECT_EQ(text.find(u"0x3"), std::u16string::npos);
}

TEST(IndentLines, MarksEveryContinuationLine) {
  EXPECT_EQ(IndentLines(u"one line"), u"one line");
  // Each line break is followed by "| ", even before an empty line or at the end of the text, so
  // such rows keep a trailing space.
  EXPECT_EQ(IndentLines(u"a\nb\n\nc"), u"a\n| b\n| \n| c");
  EXPECT_EQ(IndentLines(u"ends\n"), u"ends\n| ");
  EXPECT_EQ(IndentLines(u""), u"");
}

}  // namespace
