// Whether a NUL-terminated text is well-formed UTF-8 (RFC 3629): no broken or overlong
// sequence, no surrogate, nothing above U+10FFFF.
#ifndef SRC_C_CLIENT_UTF8_CHECK_H
#define SRC_C_CLIENT_UTF8_CHECK_H

#include <cstddef>

namespace AscC {

// True when text is valid; otherwise false with the offset of the first bad byte.
bool IsValidUtf8(const char* text, size_t& badOffset) noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_UTF8_CHECK_H
