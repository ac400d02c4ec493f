// Path segments and form values are encoded so that no value can change the path,
// the query or the form fields.
#include "rest/url_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EncodingCase {
  std::string value;
  std::string segment;
  std::string form;
};

const EncodingCase kEncodingCases[] = {
    {"42", "42", "42"},
    {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
    {"", "", ""},
    {"a/b", "a%2Fb", "a%2Fb"},
    {"x?y#z", "x%3Fy%23z", "x%3Fy%23z"},
    {"100%", "100%25", "100%25"},
    {"a b+c", "a%20b%2Bc", "a+b%2Bc"},
    {"k=v&x", "k%3Dv%26x", "k%3Dv%26x"},
    {"{1}", "%7B1%7D", "%7B1%7D"},
    {"\xC3\xA9\xFF", "%C3%A9%FF", "%C3%A9%FF"},
    {std::string("a\0b", 3), "a%00b", "a%00b"},
    {"../etc", "..%2Fetc", "..%2Fetc"},
    {"a..b", "a..b", "a..b"},
    {".", "%2E", "."},
    {"..", "%2E%2E", ".."},
};

TEST(UrlEncodingTest, EncodesPathSegmentsAndFormValues) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AccountServer::EncodePathSegment(c.value), c.segment);
    EXPECT_EQ(AccountServer::EncodeFormValue(c.value), c.form);
  }
}

}  // namespace
