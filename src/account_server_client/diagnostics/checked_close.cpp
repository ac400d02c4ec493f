// CheckedClose and CheckedFileClose. The C library's own functions are looked up
// once in "libc.so.6", so that no interposed close stands between the handler and
// its descriptors.
#include "diagnostics/checked_close.h"

#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace Common {
namespace {

const CloseFailureMode g_CloseFailureMode =
    ParseCloseFailureMode(std::getenv("VELMORA_SAFE_CLOSE"));

void ReactToCloseFailure() {
  switch (g_CloseFailureMode) {
    case CloseFailureMode::kTrap:
      std::raise(SIGTRAP);
      break;
    case CloseFailureMode::kAbort:
      std::abort();
    case CloseFailureMode::kIgnore:
      break;
  }
}

// Without the C library's function nothing can be closed at all: react, then abort.
void* LibcFunction(const char* name) {
  void* library = dlopen("libc.so.6", RTLD_NOW);
  void* function = library == nullptr ? nullptr : dlsym(library, name);
  if (function == nullptr) {
    ReactToCloseFailure();
    std::abort();
  }
  return function;
}

using CloseFunction = int (*)(int);
using FileCloseFunction = int (*)(FILE*);

}  // namespace

CloseFailureMode ParseCloseFailureMode(const char* value) {
  if (value == nullptr) return CloseFailureMode::kAbort;
  if (std::strstr(value, "break") != nullptr) return CloseFailureMode::kTrap;
  if (std::strstr(value, "abort") != nullptr) return CloseFailureMode::kAbort;
  return CloseFailureMode::kIgnore;
}

CloseFailureMode ActiveCloseFailureMode() { return g_CloseFailureMode; }

int CheckedClose(int fd) {
  static const auto libcClose = reinterpret_cast<CloseFunction>(LibcFunction("close"));
  const int result = libcClose(fd);
  if (result != 0 && errno == EBADF) ReactToCloseFailure();
  return result;
}

int CheckedFileClose(FILE* stream) {
  if (stream == nullptr) return 0;
  static const auto libcFclose = reinterpret_cast<FileCloseFunction>(LibcFunction("fclose"));
  const int result = libcFclose(stream);
  if (result != 0) ReactToCloseFailure();
  return result;
}

}  // namespace Common
