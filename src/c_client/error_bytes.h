// Writing the serialized error format (docs/error-format.md): this interface's own
// errors, and the chains a retry filter receives, read through the records' public ops.
#ifndef SRC_C_CLIENT_ERROR_BYTES_H
#define SRC_C_CLIENT_ERROR_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "account_server/error.h"
#include "own_sites.h"

namespace AscC {

// One record with the message, $module, $file, $func and $line; parameter, when not
// empty, is added first as the narrow text parameter "argument".
std::vector<uint8_t> OwnErrorBytes(const OwnSite& site, uint32_t code, const std::string& message,
                                   const std::string& argument = std::string());

// The whole chain of error, head first, as the library would serialize it.
std::vector<uint8_t> ChainBytes(const Common::Error& error);

}  // namespace AscC

#endif  // SRC_C_CLIENT_ERROR_BYTES_H
