// Filling numbered placeholders in both text widths.
#include "errors/format_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/utf.h"

namespace {

using Common::FormatTemplate;

struct Case {
  std::string tpl;
  std::vector<std::string> params;
  std::string result;
};

// Index parsing is lenient and braces are not nested. "{00}" reads as 0 and is filled, "{}" and
// "{x}" stay as text and the search goes on, and in "{{0}}" only the inner "{0}" is replaced,
// which leaves "{a}". The 23-digit index is more than 64 bits can hold and must leave the text
// unchanged, not wrap to a valid index.
const Case kCases[] = {
    {"{0}-{1}", {"a", "b"}, "a-b"},
    {"{1} {0}", {"a"}, "{1} {0}"},  // the out-of-range placeholder ends the filling
    {"{} {x} {00}", {"a"}, "{} {x} a"},
    {"{0", {"a"}, "{0"},
    {"{0}{0}", {"{0}"}, "{0}{0}"},  // inserted text is not searched again
    {"{1}{0}", {"a", "b"}, "ba"},
    {"{0} {5} {0}", {"a"}, "a {5} {0}"},
    {"{{0}}", {"a"}, "{a}"},
    {"{0{1}", {"a", "b"}, "{0b"},
    {"x{99999999999999999999999}y", {"a"}, "x{99999999999999999999999}y"},
    {"no placeholders", {}, "no placeholders"},
    {"{0}", {}, "{0}"},
    {"caf\xC3\xA9 {0}", {"\xE2\x82\xAC"}, "caf\xC3\xA9 \xE2\x82\xAC"},
};

TEST(FormatTemplate, NarrowTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tpl);
    EXPECT_EQ(FormatTemplate(c.tpl, c.params), c.result);
  }
}

TEST(FormatTemplate, WideTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tpl);
    std::vector<std::u16string> params;
    // Rows must be valid UTF-8 without a NUL, because Utf8ToUtf16 stops at the first one.
    for (const std::string& param : c.params) params.push_back(Common::Utf8ToUtf16(param));
    EXPECT_EQ(FormatTemplate(Common::Utf8ToUtf16(c.tpl), params), Common::Utf8ToUtf16(c.result));
  }
}

TEST(FormatTemplate, OneParameterForms) {
  // One parameter makes 1 out of range, so "{1}" stays.
  EXPECT_EQ(FormatTemplate(std::string("[{0}] {1}"), std::string("x")), "[x] {1}");
  EXPECT_EQ(FormatTemplate(std::u16string(u"{0}{0}"), std::u16string(u"\u00E9")), u"\u00E9\u00E9");
}

}  // namespace
