// Percent-encoding of path segments and form values.
#include "rest/url_encoding.h"

#include <algorithm>
#include <string>

namespace AccountServer {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

// How a space is written: a path knows only %20, a form also "+".
enum class Space { kEscaped, kPlus };

std::string Encode(const std::string& value, Space space) {
  // Values are mostly plain: their unreserved start is copied in one piece.
  const auto plainEnd = std::find_if_not(value.begin(), value.end(), [](char ch) {
    return IsUnreserved(static_cast<unsigned char>(ch));
  });
  std::string out(value.begin(), plainEnd);
  if (plainEnd == value.end()) return out;
  out.reserve(value.size() + 2);
  for (auto it = plainEnd; it != value.end(); ++it) {
    const auto c = static_cast<unsigned char>(*it);
    if (IsUnreserved(c)) {
      out.push_back(*it);
    } else if (c == ' ' && space == Space::kPlus) {
      out.push_back('+');
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string EncodePathSegment(const std::string& value) {
  if (value.size() <= 2 && (value == "." || value == "..")) {
    return value == "." ? "%2E" : "%2E%2E";
  }
  return Encode(value, Space::kEscaped);
}

std::string EncodeFormValue(const std::string& value) { return Encode(value, Space::kPlus); }

}  // namespace AccountServer
