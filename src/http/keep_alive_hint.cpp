// Reading the Keep-Alive field's parameters.
#include "keep_alive_hint.h"

#include <strings.h>

#include "header_fields.h"

namespace Http {
namespace Library {
namespace {

// A decimal count; -1 when it is empty, not all digits or too large to matter.
int64_t ReadCount(std::string_view text) {
  constexpr int64_t kLargest = int64_t{1} << 40;
  if (text.empty()) return -1;
  int64_t count = 0;
  for (char digit : text) {
    // The limit is tested before the digit is added, so count is at most 2^40 going in and about
    // 1.1e13 coming out, well inside int64_t; a count above the limit is refused only when another
    // digit follows.
    if (digit < '0' || digit > '9' || count > kLargest) return -1;
    count = count * 10 + (digit - '0');
  }
  return count;
}

bool NameIs(std::string_view name, std::string_view expected) {
  // Equal sizes are required first: comparing just the three expected characters would take
  // "maximum" for "max".
  return name.size() == expected.size() &&
         strncasecmp(name.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

KeepAliveHint KeepAliveHint::Parse(std::string_view value) {
  KeepAliveHint hint;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    std::string_view parameter = value.substr(0, comma);
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(parameter.substr(0, equals));
    const int64_t count = ReadCount(TrimBlanks(parameter.substr(equals + 1)));
    // A repeated name overwrites the earlier value, so "timeout=5,timeout=9" gives 9, and an
    // unreadable repeat puts -1 back.
    if (NameIs(name, "timeout")) hint.timeoutSeconds = count;
    if (NameIs(name, "max")) hint.maxRequests = count;
  }
  return hint;
}

}  // namespace Library
}  // namespace Http
