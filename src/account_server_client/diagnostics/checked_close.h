// Closing the assertion handler's own descriptor and log file through the C
// library's "close" and "fclose", reacting to a failed close as VELMORA_SAFE_CLOSE
// says (read once, at load).
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_CHECKED_CLOSE_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_CHECKED_CLOSE_H

#include <cstdio>

namespace Common {

// The reactions to a failed close.
enum class CloseFailureMode : int { kIgnore = 0, kAbort = 1, kTrap = 2 };

// The mode a VELMORA_SAFE_CLOSE value selects: unset (null) abort; a value
// containing "break" trap; else one containing "abort" abort; else ignore.
CloseFailureMode ParseCloseFailureMode(const char* value);

// The mode read at load.
CloseFailureMode ActiveCloseFailureMode();

// Closes fd; a failure with EBADF gets the close-failure reaction. Returns what
// close returned.
int CheckedClose(int fd);
// Closes stream (a null stream is ignored); any failure gets the close-failure
// reaction. Returns what fclose returned (0 for a null stream).
int CheckedFileClose(FILE* stream);

}  // namespace Common

using Common::CheckedClose;
using Common::CheckedFileClose;

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_CHECKED_CLOSE_H
