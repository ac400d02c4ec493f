// Whether asc_initialize has made the client: the operations refuse to run without it,
// with an error of this interface rather than the library's.
#ifndef SRC_C_CLIENT_CLIENT_STATE_H
#define SRC_C_CLIENT_CLIENT_STATE_H

namespace AscC {

bool IsInitialized() noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_CLIENT_STATE_H
