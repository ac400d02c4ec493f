// The assertion handler's backtrace: return addresses of the calling thread as
// aligned, demangled text lines.
#ifndef ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_BACKTRACE_LINES_H
#define ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_BACKTRACE_LINES_H

#include <string>
#include <vector>

namespace Common {

// Formats one symbol line of the C library ("module(function+offset) rest") as
// module, demangled function, offset and rest in aligned columns. A line that does
// not have that shape is only padded.
std::string FormatBacktraceLine(const char* symbol);

// One formatted line per captured frame (at most frames), innermost first.
std::vector<std::string> BacktraceLines(void* const* frames, int count);

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_DIAGNOSTICS_BACKTRACE_LINES_H
