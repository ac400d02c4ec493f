// Formatting and writing the wire trace's lines.
#include "wire_trace.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "header_name.h"

namespace Http {
namespace Library {
namespace WireTrace {
namespace {

std::atomic<bool> g_on{false};

constexpr std::string_view kRedacted = "[redacted]";

// "Name: value" with a secret value replaced; the scheme word of a credential
// stays, since it tells Basic from Bearer. A folded line continues a field whose
// name came in another piece, which may have been a cookie: it is replaced too.
std::string Redacted(std::string_view line) {
  if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) return " " + std::string(kRedacted);
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::string(line);
  std::string_view name = line.substr(0, colon);
  // Blanks before the colon are not allowed, but must not hide a name either.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  const bool credentials =
      EqualsIgnoringCase(name, "authorization") || EqualsIgnoringCase(name, "proxy-authorization");
  const bool cookie = EqualsIgnoringCase(name, "cookie") || EqualsIgnoringCase(name, "set-cookie");
  if (!credentials && !cookie) return std::string(line);
  std::string_view value = line.substr(colon + 1);
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  std::string kept = std::string(name) + ": ";
  const size_t space = value.find(' ');
  if (credentials && space != std::string_view::npos) {
    kept += std::string(value.substr(0, space)) + " ";
  }
  return kept + std::string(kRedacted);
}

// Control characters as \xNN: an answer's header cannot move the cursor or forge
// a line of the terminal.
std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

const char* PrefixOf(curl_infotype type) {
  switch (type) {
    case CURLINFO_TEXT:
      return "* ";
    case CURLINFO_HEADER_IN:
      return "< ";
    case CURLINFO_HEADER_OUT:
      return "> ";
    default:
      return nullptr;
  }
}

void WriteWhole(const std::string& line) {
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the trace is lost, not the exchange
    written += static_cast<size_t>(n);
  }
}

}  // namespace

void ReadSwitch() {
  const char* value = std::getenv(kVariable);
  g_on.store(value != nullptr && std::strcmp(value, "1") == 0, std::memory_order_relaxed);
}

bool IsOn() { return g_on.load(std::memory_order_relaxed); }

std::vector<std::string> FormatLines(curl_infotype type, const char* data, size_t size) {
  std::vector<std::string> lines;
  const char* prefix = PrefixOf(type);
  if (prefix == nullptr) return lines;
  std::string_view rest(data, size);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool header = type != CURLINFO_TEXT;
    lines.push_back(prefix + Printable(header ? Redacted(line) : std::string(line)));
    // A request head may come with the first bytes of its body: they stay unwritten.
    if (type == CURLINFO_HEADER_OUT && line.empty()) break;
  }
  return lines;
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void*) {
  for (std::string& line : FormatLines(type, data, size)) {
    line += '\n';
    WriteWhole(line);
  }
  return 0;
}

}  // namespace WireTrace
}  // namespace Library
}  // namespace Http
