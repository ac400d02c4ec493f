// What an answer's Keep-Alive field says of its connection (RFC 9112 appendix
// C.2.2): "timeout=N" is how long the server keeps it open while idle, "max=M"
// how many more requests it takes. Servers close idle connections on that timer
// (Node.js, Apache), so a request sent at that moment would find it closing.
#ifndef HTTP_KEEP_ALIVE_HINT_H
#define HTTP_KEEP_ALIVE_HINT_H

#include <cstdint>
#include <string_view>

namespace Http {
namespace Library {

struct KeepAliveHint {
  int64_t timeoutSeconds = -1;  // -1: not given
  int64_t maxRequests = -1;     // -1: not given

  // The value of a Keep-Alive field: comma-separated name=value parameters in any
  // case; unknown ones and unreadable numbers are left out.
  static KeepAliveHint Parse(std::string_view value);
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_KEEP_ALIVE_HINT_H
