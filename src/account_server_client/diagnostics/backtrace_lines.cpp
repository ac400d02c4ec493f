// Symbolizing and formatting the frames of a backtrace.
#include "diagnostics/backtrace_lines.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Common {
namespace {

// snprintf cuts a longer line to 4095 characters plus the terminator.
constexpr size_t kLineBufferSize = 4096;

// The demangled text is allocated with malloc, hence std::free as the deleter. A name that is not
// mangled, such as "main", fails with a nonzero status and is returned unchanged.
std::string Demangle(const std::string& name) {
  int status = -1;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : name;
}

}  // namespace

std::string FormatBacktraceLine(const char* symbol) {
  const std::string line(symbol);
  char buffer[kLineBufferSize];
  // Searching from the end keeps parentheses in the module's path out of the split.
  const size_t open = line.rfind('(');
  size_t plus = line.rfind('+');
  // A plus before the parenthesis belongs to the module name, as in "libstdc++.so(f)", and is no
  // offset.
  if (open == std::string::npos || plus < open) plus = std::string::npos;
  const size_t after = plus != std::string::npos ? plus : open;
  size_t close = line.rfind(')');
  // With no usable parentheses, or with them out of order, the substr lengths below would be
  // wrong, so the line is only padded.
  if (after == std::string::npos || close == std::string::npos || close < after) {
    std::snprintf(buffer, sizeof buffer, "%-40s", symbol);
    return buffer;
  }
  const std::string module = line.substr(0, open);
  const size_t functionEnd = plus != std::string::npos ? plus : close;
  const std::string function = Demangle(line.substr(open + 1, functionEnd - open - 1));
  const std::string offset =
      plus != std::string::npos ? line.substr(plus + 1, close - plus - 1) : "";
  // "./app(main+0x1d) [0x4011]" splits into "./app", "main", "0x1d" and " [0x4011]"; the rest
  // keeps its leading space.
  const std::string rest = line.substr(close + 1);
  if (plus != std::string::npos) {
    std::snprintf(buffer, sizeof buffer, "%-30s ( %-40s  + %-6s) %s", module.c_str(),
                  function.c_str(), offset.c_str(), rest.c_str());
  } else {
    // The blanks take the place of the plus sign, so the rest starts in the same column with or
    // without an offset.
    std::snprintf(buffer, sizeof buffer, "%-30s ( %-40s    %-6s) %s", module.c_str(),
                  function.c_str(), offset.c_str(), rest.c_str());
  }
  return buffer;
}

std::vector<std::string> BacktraceLines(void* const* frames, int count) {
  std::vector<std::string> lines;
  if (count <= 0) return lines;
  // backtrace_symbols returns one allocated block that holds the pointers and their strings, so a
  // single free releases it and the strings must not be freed one by one. It returns null when
  // memory runs out, which gives an empty list.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                       &std::free);
  if (!symbols) return lines;
  for (int i = 0; i < count; ++i) lines.push_back(FormatBacktraceLine(symbols.get()[i]));
  return lines;
}

}  // namespace Common
