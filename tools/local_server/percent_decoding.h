// Percent-decoding of one raw path segment and of application/x-www-form-urlencoded bodies.
#ifndef LOCAL_SERVER_PERCENT_DECODING_H
#define LOCAL_SERVER_PERCENT_DECODING_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LocalServer {

// Decodes every %XX of `text`; with `plus_is_space` a '+' becomes a space (form values),
// otherwise it stays (path segments). Empty when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(const std::string& text, bool plus_is_space);

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Splits a form body at '&' and each field at its first '=', decoding names and values.
// Empty fields are skipped; a field without '=' has an empty value. Empty when a field
// holds a broken percent escape.
std::optional<FormFields> ParseForm(const std::string& body);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_PERCENT_DECODING_H
