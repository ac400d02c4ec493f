// Whether asc_initialize has made the client: the operations refuse to run without it,
// with an error of this interface rather than the library's. And what it was given
// that a failure's summary names: the proxy and whether a CA file was set.
#ifndef SRC_C_CLIENT_CLIENT_STATE_H
#define SRC_C_CLIENT_CLIENT_STATE_H

#include <string>

namespace AscC {

bool IsInitialized() noexcept;

// Written by asc_initialize only, which runs alone; "" and false before it.
const std::string& ClientProxy() noexcept;
bool ClientHasCaFile() noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_CLIENT_STATE_H
