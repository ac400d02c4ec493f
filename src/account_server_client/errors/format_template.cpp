// Filling numbered placeholders, one implementation for both text widths.
#include "errors/format_template.h"

#include <cstdint>
#include <limits>

namespace Common {
namespace {

// Scans a copy of the template from left to right and replaces numbered placeholders in place.
// Fill holds the algorithm for both string types; the public overloads only pick the type, and the
// single-parameter ones wrap their argument in a list. The search position moves past text already
// handled, which is what ends the loop.
template <typename Char>
bool IsDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// Saturates, so that a huge number is simply out of range.
template <typename String>
size_t ParseIndex(const String& text, size_t begin, size_t end) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  size_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    const size_t digit = static_cast<size_t>(text[i] - '0');
    // Tested before multiplying, so the product cannot overflow; once at the maximum, the value
    // stays there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

template <typename String>
String Fill(const String& tpl, const std::vector<String>& params) {
  using Char = typename String::value_type;
  String result = tpl;
  size_t search = 0;
  while (true) {
    const size_t open = result.find(Char('{'), search);
    if (open == String::npos) return result;
    const size_t first = open + 1;
    size_t end = first;
    while (end < result.size() && IsDigit(result[end])) ++end;
    if (end == first || end == result.size() || result[end] != Char('}')) {
      // Resumes at the character that broke the pattern, as it may itself open a placeholder: in
      // "{{0}" the second brace does.
      search = end;
      continue;
    }
    const size_t index = ParseIndex(result, first, end);
    if (index >= params.size()) return result;
    result.replace(open, end + 1 - open, params[index]);
    // With parameters "{1}" and "b", "{0}{1}" first becomes "{1}{1}"; the search resumes at 3 and
    // the result is "{1}b".
    search = open + params[index].size();
  }
}

}  // namespace

std::u16string FormatTemplate(const std::u16string& tpl,
                              const std::vector<std::u16string>& params) {
  return Fill(tpl, params);
}

std::string FormatTemplate(const std::string& tpl, const std::vector<std::string>& params) {
  return Fill(tpl, params);
}

std::u16string FormatTemplate(const std::u16string& tpl, const std::u16string& param) {
  return Fill(tpl, std::vector<std::u16string>{param});
}

std::string FormatTemplate(const std::string& tpl, const std::string& param) {
  return Fill(tpl, std::vector<std::string>{param});
}

}  // namespace Common
