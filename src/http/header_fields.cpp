// Field lines to fields, in the order libcurl delivered them.
#include "header_fields.h"

#include <string_view>

namespace Http {
namespace Library {
namespace {

void Append(HeaderFieldMap& fields, const std::string& name, std::string_view value) {
  // emplace leaves an existing entry alone, so the first spelling of a name stays the key: "Vary:
  // a" then "vary: b" yields Vary with "a, b".
  auto inserted = fields.emplace(name, std::string(value));
  if (!inserted.second) {
    std::string& joined = inserted.first->second;
    joined += ", ";
    joined.append(value.data(), value.size());
  }
}

// A plain test per character: find_first_not_of calls memchr for each one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The result points into text and lives no longer than it does; a text of blanks alone gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0;
  size_t end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

void SplitFieldLines(const std::string& rawLines, HeaderFieldMap& fields) {
  std::string_view rest(rawLines);
  std::string lastName;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    // The line keeps its LF, so it is never empty: line[0] below is valid and each pass shortens
    // rest. A last line without LF takes all that remains.
    std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(line.size());
    // Tested before the colon search, as a folded line may hold a colon itself and would pass for
    // a new field.
    if (line[0] == ' ' || line[0] == '\t') {
      if (!lastName.empty()) Append(fields, lastName, TrimBlanks(line));
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    lastName = std::string(TrimBlanks(line.substr(0, colon)));
    Append(fields, lastName, TrimBlanks(line.substr(colon + 1)));
  }
}

}  // namespace Library
}  // namespace Http
