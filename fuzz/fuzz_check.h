// The property check of the fuzz targets: a violated property aborts, so that
// libFuzzer reports it and keeps the input that caused it.
#ifndef FUZZ_FUZZ_CHECK_H
#define FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace Fuzz

#endif  // FUZZ_FUZZ_CHECK_H
