// Raising sites as the serialized error format records them. A family is a source
// file as its records name it, with the high half of its site codes and the base
// that the low half adds the line to; every site is a constant made from one.
#ifndef SHARED_SITE_TAG_H
#define SHARED_SITE_TAG_H

#include <cstdint>

#include "account_server/error.h"

namespace Common {

struct SiteFamily {
  uint32_t high;     // the site code's high half
  uint32_t base;     // the low half is base + line
  const char* file;  // the name the records give the family
};

constexpr LineTag SiteTag(const SiteFamily& family, const char* function, int32_t line) {
  return LineTag{
      (static_cast<uint64_t>(family.high) << 32) | (family.base + static_cast<uint32_t>(line)),
      family.file, function, line};
}

}  // namespace Common

#endif  // SHARED_SITE_TAG_H
