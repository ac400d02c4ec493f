// Raising an error: each function makes one record of one of this library's kinds
// (errors/record_layout.h). When memory runs out the value refers to the static
// out-of-memory record (code 0xFFF2) instead, and nothing is thrown. Free functions
// rather than constructors of Common::Error, whose header hosts include and who
// cannot make records.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_MAKE_ERROR_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_MAKE_ERROR_H

#include <cstdint>
#include <string>

#include "account_server/error.h"

namespace Common {

// A plain record: no message.
Error MakeError(const LineTag& tag, uint32_t code) noexcept;

// A record with a narrow message, copied (null: none).
Error MakeError(const LineTag& tag, uint32_t code, const char* message) noexcept;

// A record with a UTF-16 message, copied.
Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message) noexcept;

// A record with a UTF-16 message and the number parameter HttpStatus.
Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message,
                uint64_t httpStatus) noexcept;

// A record with a UTF-16 message, the text parameter uri (copied) and the number
// parameter status.
Error MakeError(const LineTag& tag, uint32_t code, const std::u16string& message, const char* uri,
                uint32_t status) noexcept;

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_MAKE_ERROR_H
