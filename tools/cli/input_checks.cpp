// URL, file and secret checks.
#include "input_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "command_line.h"

namespace Cli {
namespace {

// Refuses malformed URLs, unreadable files and multi-line secrets by throwing UsageError, and
// returns silently when a value is acceptable. CheckHttpUrl works from the outside in:
// whole-string checks first, then the scheme, then the part between "://" and the next slash,
// which CheckAuthority splits into host and port and passes on to CheckPort. No value is changed
// or normalized, so callers go on using the text they passed in.
constexpr unsigned kHighestPort = 65535;

bool IsControlOrSpace(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
  // control characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

bool IsHostNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' ||
         c == '~';
}

bool IsIpv6Character(char c) {
  // The dot admits forms with an embedded IPv4 address such as ::ffff:127.0.0.1. Only the
  // characters are checked, not the grouping.
  return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void CheckPort(const std::string& what, const std::string& port) {
  // At most five digits, so std::stoul below can neither throw nor overflow. "00080" passes as 80;
  // "0", "65536" and the empty port of "host:" are refused.
  const bool digits = !port.empty() && port.size() <= 5 &&
                      port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoul(port) == 0 || std::stoul(port) > kHighestPort) {
    throw UsageError(what + ": the port must be a number from 1 to 65535");
  }
}

// "host", "host:port", "[v6]" or "[v6]:port".
void CheckAuthority(const std::string& what, const std::string& authority) {
  // Comes first because "user:pw@host:80" has two colons and would otherwise be reported as an
  // IPv6 address without brackets.
  if (authority.find('@') != std::string::npos) {
    throw UsageError(what + ": the URL must not hold user information (user@...)");
  }
  std::string host = authority;
  std::string port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) throw UsageError(what + ": the IPv6 address lacks its ']'");
    // For "[::1]:8443" the bracket closes at 4, which gives host "::1" and rest ":8443". "[]"
    // gives an empty host, refused below.
    host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      throw UsageError(what + ": only ':port' may follow the IPv6 address");
    }
    hasPort = !rest.empty();
    port = hasPort ? rest.substr(1) : "";
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsIpv6Character)) {
      throw UsageError(what + ": the IPv6 address in brackets is not valid");
    }
  } else {
    const size_t colon = authority.find(':');
    if (colon != std::string::npos) {
      // A second colon cannot belong to host:port, so the text is taken for a bare IPv6 address.
      if (authority.find(':', colon + 1) != std::string::npos) {
        throw UsageError(what + ": an IPv6 address must be written in brackets, e.g. [::1]");
      }
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      hasPort = true;
    }
    if (host.empty()) throw UsageError(what + ": the URL has no host");
    if (!std::all_of(host.begin(), host.end(), IsHostNameCharacter)) {
      throw UsageError(what + ": the host name holds a character a host name cannot hold");
    }
  }
  if (hasPort) CheckPort(what, port);
}

}  // namespace

void CheckHttpUrl(const std::string& what, const std::string& url) {
  if (std::any_of(url.begin(), url.end(), IsControlOrSpace)) {
    throw UsageError(what + ": the URL holds a space or a control character");
  }
  const size_t schemeEnd = url.find("://");
  const std::string scheme = schemeEnd == std::string::npos ? "" : Lower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    throw UsageError(what + ": the URL must start with http:// or https://");
  }
  if (url.find('?') != std::string::npos) {
    throw UsageError(what + ": the URL must not hold a query ('?')");
  }
  if (url.find('#') != std::string::npos) {
    throw UsageError(what + ": the URL must not hold a fragment ('#')");
  }
  const size_t authorityStart = schemeEnd + 3;
  const size_t pathStart = url.find('/', authorityStart);
  CheckAuthority(what, url.substr(authorityStart, pathStart - authorityStart));
}

void CheckReadableFile(const std::string& option, const std::string& path) {
  if (path.empty()) throw UsageError(option + " needs a file name");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    throw UsageError(option + ": cannot read '" + path + "': " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) throw UsageError(option + ": '" + path + "' is a directory");
  // stat succeeds without read permission on the file itself, so that is asked for separately.
  if (access(path.c_str(), R_OK) != 0) {
    throw UsageError(option + ": '" + path + "' cannot be read: " + std::strerror(errno));
  }
}

void CheckSecretText(const std::string& source, const std::string& secret) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it. A line
  // end at the very end of the secret is refused as well.
  if (secret.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw UsageError(source +
                     ": the secret holds a line break or a NUL character; it must be one line");
  }
}

}  // namespace Cli
