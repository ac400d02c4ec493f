// A record kind made only for tests: its names list and lookups are chosen per
// test, so that readers of records (serializer, renderer) can be shown cases the
// library's own kinds never produce. Records are static, so they are never freed.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_CUSTOM_RECORD_H
#define TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_CUSTOM_RECORD_H

#include <cstring>
#include <string>

#include "account_server/error.h"

namespace ErrorsTest {

// Parameters: "narrow" is the text "x", "wide" the UTF-16 text "y\nz", "both" answers
// text and wide text (text wins), anything else the number 7. names is chosen per
// record; the message is "custom".
struct CustomRecord {
  Common::ErrorRecord header;
  const char* names;
};

namespace CustomKind {
inline void Destroy(Common::ErrorRecord*) {}
inline Common::ErrorRecord* Clone(const Common::ErrorRecord*) { return nullptr; }
inline void Message(std::u16string& out, const Common::ErrorRecord*) { out = u"custom"; }
inline uint64_t Number(const Common::ErrorRecord*, const char*) { return 7; }
inline const char* Text(const Common::ErrorRecord*, const char* name) {
  if (std::strcmp(name, "narrow") == 0 || std::strcmp(name, "both") == 0) return "x";
  return nullptr;
}
inline const char16_t* WideText(const Common::ErrorRecord*, const char* name) {
  if (std::strcmp(name, "wide") == 0 || std::strcmp(name, "both") == 0) return u"y\nz";
  return nullptr;
}
inline const char* Names(const Common::ErrorRecord* record) {
  return reinterpret_cast<const CustomRecord*>(record)->names;
}
constexpr Common::ErrorRecordOps kOps = {Destroy, Clone, Message, Number, Text, WideText, Names};
}  // namespace CustomKind

// A record with code 5, site 0, no file, function or line: one reference held by
// the record itself, so that it is never destroyed.
inline CustomRecord MakeCustomRecord(const char* names) {
  return CustomRecord{{1, 5, nullptr, &CustomKind::kOps, 0, nullptr, nullptr, 0,
                       static_cast<uint32_t>(sizeof(CustomRecord))},
                      names};
}

}  // namespace ErrorsTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_ERRORS_CUSTOM_RECORD_H
