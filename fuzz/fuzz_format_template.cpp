// Fuzzes the message template filler (errors/format_template.h), both widths.
// Input: the template, then one parameter per following line. Properties: the result
// matches a plain model of the filling rules (so text inserted for a placeholder is
// never searched again), both widths agree, and the one-parameter form equals a
// list of one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "errors/format_template.h"
#include "fuzz_check.h"

namespace {

using Fuzz::Check;

constexpr size_t kMostParameters = 12;  // enough for two-digit placeholders

template <typename Char>
bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

// The filling rules, written out directly; numbers too large for any list saturate.
template <typename Text>
Text ModelFill(const Text& tpl, const std::vector<Text>& params) {
  Text result = tpl;
  size_t search = 0;
  for (;;) {
    const size_t open = result.find('{', search);
    if (open == Text::npos) return result;
    const size_t first = open + 1;
    if (first >= result.size() || !IsDigit(result[first])) {
      search = first;
      continue;
    }
    size_t end = first;
    size_t number = 0;
    while (end < result.size() && IsDigit(result[end])) {
      number = number > kMostParameters ? number : number * 10 + (result[end] - '0');
      ++end;
    }
    if (end >= result.size() || result[end] != '}') {
      search = end;
      continue;
    }
    if (number >= params.size()) return result;
    result.replace(open, end + 1 - open, params[number]);
    search = open + params[number].size();
  }
}

std::u16string Widen(const std::string& bytes) {
  std::u16string units;
  for (char c : bytes) units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos || lines.size() > kMostParameters) break;
    start = end + 1;
  }
  const std::string tpl = lines.front();
  const std::vector<std::string> params(lines.begin() + 1, lines.end());

  const std::string narrow = Common::FormatTemplate(tpl, params);
  Check(narrow == ModelFill(tpl, params), "UTF-8 filling follows the template rules");

  std::vector<std::u16string> wideParams;
  for (const std::string& param : params) wideParams.push_back(Widen(param));
  const std::u16string wide = Common::FormatTemplate(Widen(tpl), wideParams);
  Check(wide == Widen(narrow), "UTF-16 filling equals UTF-8 filling");

  if (params.size() == 1) {
    Check(Common::FormatTemplate(tpl, params[0]) == narrow, "one parameter is a list of one");
    Check(Common::FormatTemplate(Widen(tpl), wideParams[0]) == wide,
          "one wide parameter is a list of one");
  }
  return 0;
}
