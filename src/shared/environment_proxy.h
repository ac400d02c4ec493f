// The proxy that the environment names for a URL, chosen as curl chooses it:
// http_proxy for http:// (lower case only), https_proxy or HTTPS_PROXY for https://,
// else all_proxy or ALL_PROXY; none when no_proxy (or NO_PROXY) names the host.
// Header-only: account-server-client and the C interface (for Python) choose alike,
// while the library itself never reads these variables.
#ifndef SHARED_ENVIRONMENT_PROXY_H
#define SHARED_ENVIRONMENT_PROXY_H

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace EnvironmentProxy {

// The variables as curl reads them; empty ones count as unset.
struct Variables {
  std::string http;
  std::string https;
  std::string all;
  std::string noProxy;
};

// get(name) gives a variable's value or null (getenv).
template <typename Get>
Variables Read(Get&& get) {
  const auto first = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = get(name);
      if (value != nullptr && *value != '\0') return std::string(value);
    }
    return std::string();
  };
  Variables variables;
  // Only the lower-case name for http: a CGI program gets HTTP_PROXY from a request header.
  variables.http = first({"http_proxy"});
  variables.https = first({"https_proxy", "HTTPS_PROXY"});
  variables.all = first({"all_proxy", "ALL_PROXY"});
  variables.noProxy = first({"no_proxy", "NO_PROXY"});
  return variables;
}

inline Variables ReadEnvironment() {
  return Read([](const char* name) { return std::getenv(name); });
}

namespace Detail {

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A host as no_proxy compares it: lower case, without brackets or a trailing dot.
struct Target {
  std::string host;
  bool hasPort = false;
  std::string port;  // as written; empty: the scheme's
};

// "host", "host:port", "[v6]", "[v6]:port"; an unbracketed text with more than one
// ':' is an IPv6 address without a port.
inline Target SplitHostPort(const std::string& authority) {
  Target target;
  std::string host = authority;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    host = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
      target.hasPort = true;
      target.port = authority.substr(close + 2);
    }
  } else if (std::count(authority.begin(), authority.end(), ':') == 1) {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    target.hasPort = true;
    target.port = authority.substr(colon + 1);
  }
  host = Lower(host);
  while (!host.empty() && host.back() == '.') host.pop_back();
  target.host = host;
  return target;
}

// An IP address (with "/bits" for CIDR) as bytes; false when text is no address.
struct Address {
  int family = 0;
  unsigned char bytes[16] = {};
  int bits = 0;
};

inline bool ParseAddress(const std::string& text, Address& address) {
  std::string ip = text;
  int bits = -1;
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::string digits = text.substr(slash + 1);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    bits = std::atoi(digits.c_str());
    ip = text.substr(0, slash);
  }
  if (inet_pton(AF_INET, ip.c_str(), address.bytes) == 1) {
    address.family = AF_INET;
    address.bits = bits < 0 ? 32 : bits;
    return address.bits <= 32;
  }
  if (inet_pton(AF_INET6, ip.c_str(), address.bytes) == 1) {
    address.family = AF_INET6;
    address.bits = bits < 0 ? 128 : bits;
    return address.bits <= 128;
  }
  return false;
}

// Whether host lies in the network of entry (its first entry.bits bits).
inline bool InNetwork(const Address& host, const Address& entry) {
  if (host.family != entry.family) return false;
  const int whole = entry.bits / 8;
  if (std::memcmp(host.bytes, entry.bytes, static_cast<size_t>(whole)) != 0) return false;
  const int rest = entry.bits % 8;
  if (rest == 0) return true;
  const unsigned mask = (0xFFu << (8 - rest)) & 0xFFu;
  return (host.bytes[whole] & mask) == (entry.bytes[whole] & mask);
}

// One entry of the list: an address or network for an address host, else the host
// name itself or a domain it is in; with a port, only that port.
inline bool Matches(const Target& target, const std::string& port, const std::string& word) {
  const Target entry = SplitHostPort(Lower(word));
  if (entry.hasPort && entry.port != port) return false;
  Address host;
  if (ParseAddress(target.host, host)) {
    Address network;
    return ParseAddress(entry.host, network) && InNetwork(host, network);
  }
  std::string name = entry.host;
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty()) return false;
  return target.host == name ||
         (target.host.size() > name.size() &&
          target.host.compare(target.host.size() - name.size(), name.size(), name) == 0 &&
          target.host[target.host.size() - name.size() - 1] == '.');
}

inline std::vector<std::string> Words(const std::string& list) {
  std::vector<std::string> words;
  std::string word;
  for (char c : list + ",") {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

}  // namespace Detail

// Whether the no_proxy list names the URL's host: the list "*" names every host; each
// entry (separated by commas or spaces, case ignored) is a host name, which also names
// the hosts of its domain (a leading dot changes nothing), an IPv4 or IPv6 address
// (without brackets) or network (CIDR, "10.0.0.0/8"), optionally with ":port" (then
// only for that port, the scheme's default port included).
inline bool Bypasses(const std::string& scheme, const std::string& authority,
                     const std::string& noProxy) {
  const std::vector<std::string> words = Detail::Words(noProxy);
  if (words.size() == 1 && words.front() == "*") return true;
  const Detail::Target target = Detail::SplitHostPort(authority);
  const std::string port = target.hasPort && !target.port.empty()
                               ? target.port
                               : (Detail::Lower(scheme) == "https" ? "443" : "80");
  for (const std::string& word : words) {
    if (Detail::Matches(target, port, word)) return true;
  }
  return false;
}

// The proxy URL for url ("" for none), as the variables give it.
inline std::string ProxyFor(const std::string& url, const Variables& variables) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return std::string();
  const std::string scheme = Detail::Lower(url.substr(0, schemeEnd));
  const size_t start = schemeEnd + 3;
  std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
  authority.erase(0, authority.rfind('@') + 1);  // user information is no part of the host
  std::string proxy = scheme == "http" ? variables.http : scheme == "https" ? variables.https : "";
  if (proxy.empty()) proxy = variables.all;
  if (proxy.empty() || Bypasses(scheme, authority, variables.noProxy)) return std::string();
  return proxy;
}

}  // namespace EnvironmentProxy

#endif  // SHARED_ENVIRONMENT_PROXY_H
