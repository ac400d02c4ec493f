// One error of each record kind the library makes, for the tests that must hold
// for every kind: code only, narrow message, wide message, HTTP status, HTTP response.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_KINDS_H
#define TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_KINDS_H

#include <array>
#include <cstdint>
#include <string>

#include "account_server/error.h"
#include "errors/make_error.h"

namespace ErrorsTest {

// Codes 1 to 5, in the order above, raised at tag.
inline std::array<Common::Error, 5> EveryRecordKind(const Common::LineTag& tag) {
  return {
      Common::MakeError(tag, 1),
      Common::MakeError(tag, 2, "narrow"),
      Common::MakeError(tag, 3, std::u16string(u"wide")),
      Common::MakeError(tag, 4, u"status", uint64_t{404}),
      Common::MakeError(tag, 5, u"response", "uri", 500),
  };
}

}  // namespace ErrorsTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_KINDS_H
