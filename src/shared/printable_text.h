// Text safe for one terminal or log line: control characters (line ends and tabs
// among them) become \xNN, so that a server's value cannot move the cursor or forge
// a line. Header-only, for the CLI and the C interface alike.
#ifndef SHARED_PRINTABLE_TEXT_H
#define SHARED_PRINTABLE_TEXT_H

#include <cstdio>
#include <string>

namespace Text {

inline std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes through
    }
  }
  return out;
}

}  // namespace Text

#endif  // SHARED_PRINTABLE_TEXT_H
