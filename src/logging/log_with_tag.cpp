// Logging_LogWithTag: formats the text and hands the line on.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "line_tags.h"
#include "log_output.h"
#include "logging/logging.h"

namespace Logging {
namespace {

// A format that vsnprintf rejects is written as it is rather than lost.
std::string FormatText(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  char small[256];
  va_list first;
  va_copy(first, args);
  const int length = std::vsnprintf(small, sizeof small, format, first);
  va_end(first);
  if (length < 0) return format;
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  va_list second;
  va_copy(second, args);
  std::vsnprintf(&text[0], text.size(), format, second);
  va_end(second);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace
}  // namespace Logging

LOGGING_API void Logging_LogWithTag(const char* module, int32_t level, Logging_LineTag tag,
                                    const char* format, va_list args) {
  if (!Logging::WantsLine(level)) return;
  const Logging::Place place = Logging::DecodeLineTag(tag);
  const std::string text = Logging::FormatText(format, args);
  const Logging_Line line{module, level, place.file, place.function, place.line, text.c_str()};
  Logging::DeliverLine(line);
}
