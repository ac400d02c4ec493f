// The constants of the serialized error format (docs/error-format.md): the version
// byte, the parameter types and the reserved parameter names. The writer, the record
// kinds of the library and of libhttp, and the import of libhttp's bytes spell them
// only here; the host-side decoder (account_server/error_decoder.h), which must stay
// self-contained, keeps copies that the import pins to these.
#ifndef SHARED_ERROR_FORMAT_H
#define SHARED_ERROR_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace ErrorFormat {

constexpr uint8_t kVersion = 0x01;

constexpr char kNarrowType = 'A';
constexpr char kWideType = 'W';  // UTF-16 in the record, UTF-8 in the bytes
constexpr char kNumberType = 'N';

// A record's origin, which the bytes carry as parameters after the named ones.
constexpr char kFileParameter[] = "$file";
constexpr char kFunctionParameter[] = "$func";
constexpr char kLineParameter[] = "$line";
// What every record kind answers with the name of the module that made it.
constexpr char kModuleParameter[] = "$module";

// A record kind's names list, joined at compile time so that the reserved names in
// it are the constants above: JoinNames("uri,status,", kModuleParameter).text.
template <size_t N>
struct NamesList {
  char text[N];
};

template <size_t First, size_t Last>
constexpr NamesList<First + Last - 1> JoinNames(const char (&first)[First],
                                                const char (&last)[Last]) {
  NamesList<First + Last - 1> joined{};
  for (size_t i = 0; i + 1 < First; ++i) joined.text[i] = first[i];
  for (size_t i = 0; i < Last; ++i) joined.text[First - 1 + i] = last[i];
  return joined;
}

}  // namespace ErrorFormat

#endif  // SHARED_ERROR_FORMAT_H
