// Splitting the raw field lines of a response header section into fields.
#ifndef HTTP_HEADER_FIELDS_H
#define HTTP_HEADER_FIELDS_H

#include <map>
#include <string>
#include <string_view>

#include "header_name.h"

namespace Http {
namespace Library {

using HeaderFieldMap = std::map<std::string, std::string, CaseInsensitiveLess>;

// rawLines: "Name: value" lines, each ending in CRLF or LF. Names and values are
// trimmed of blanks; a repeated field is joined to the earlier value with ", ", an
// obsolete folded line continues the previous field, and a line without a name is
// skipped.
void SplitFieldLines(const std::string& rawLines, HeaderFieldMap& fields);

// text without leading and trailing spaces, tabs, CRs and LFs.
std::string_view TrimBlanks(std::string_view text);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_HEADER_FIELDS_H
