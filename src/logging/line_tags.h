// Line tags: a file and a function are kept as small numbers in a process-wide
// table, so that a place fits into the three words of a Logging_LineTag.
#ifndef LOGGING_LINE_TAGS_H
#define LOGGING_LINE_TAGS_H

#include <cstdint>

#include "logging/logging.h"

namespace Logging {

struct Place {
  const char* file;      // null when unknown
  const char* function;  // null when unknown
  int32_t line;
};

// The place a tag of Logging_BuildLineTag stands for.
Place DecodeLineTag(const Logging_LineTag& tag);

}  // namespace Logging

#endif  // LOGGING_LINE_TAGS_H
