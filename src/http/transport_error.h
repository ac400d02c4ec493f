// libhttp's own error record kind: a message, the request URL, libcurl's error
// text and libcurl's result code, each optional, in the shared record layout.
#ifndef HTTP_TRANSPORT_ERROR_H
#define HTTP_TRANSPORT_ERROR_H

#include <cstdint>
#include <string>

#include "account_server/error.h"

namespace Http {
namespace Library {

// What every libhttp record answers for "$module".
constexpr const char* kModuleName = "libhttp";

// Details of a failure; empty texts and a zero curl code are left out of the record.
struct ErrorDetails {
  std::string message;    // UTF-8
  std::string url;        // parameter "url"
  std::string curlError;  // parameter "curlError"
  uint64_t curlCode = 0;  // parameter "curlCode", present with curlError
};

// One record of libhttp's kind; when memory runs out the value refers to the static
// out-of-memory record instead. Never throws.
Common::Error MakeError(const Common::LineTag& tag, uint32_t code,
                        const ErrorDetails& details) noexcept;
Common::Error MakeError(const Common::LineTag& tag, uint32_t code, const char* message) noexcept;

}  // namespace Library
}  // namespace Http

#endif  // HTTP_TRANSPORT_ERROR_H
