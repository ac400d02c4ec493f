// Reading the record kinds this library makes: message, parameter lookups and
// names of the plain, narrow message, wide message, HTTP status and HTTP response
// kinds. Lookups compare the requested name exactly against the kind's names.
#include "errors/record_ops.h"

#include <cstring>
#include <string>

#include "errors/record_layout.h"
#include "shared/error_format.h"

namespace Common {
namespace {

using ErrorFormat::JoinNames;
using ErrorFormat::kModuleParameter;

// Supplies the read side of the record kinds as tables of functions, one table per kind. A record
// points to its kind's table, and the functions fetch fields at the same fixed offsets that
// BuildRecord in error.cpp writes to. Kinds share functions where their fields agree: the three
// UTF-16 kinds use WideMessage, and the tables have clone and destroy in common. A kind's names
// list has to match the names its lookups answer.
constexpr auto kHttpStatusNames = JoinNames("HttpStatus,", kModuleParameter);
constexpr auto kHttpResponseNames = JoinNames("uri,status,", kModuleParameter);

bool Is(const char* name, const char* expected) {
  // A null name matches nothing; strcmp must not receive null.
  return name != nullptr && std::strcmp(name, expected) == 0;
}

// Only for kinds with a message reference: the plain header ends at 56, just where that reference
// would begin.
const void* MessageText(const ErrorRecord* record) {
  return ResolveTextRef(record, ReadRecordWord64(record, kMessageRefOffset));
}

// Shared by every kind: only the module name is a text parameter.
const char* ModuleText(const ErrorRecord*, const char* name) {
  return Is(name, kModuleParameter) ? kModuleName : nullptr;
}

uint64_t NoNumber(const ErrorRecord*, const char*) { return 0; }
const char16_t* NoWideText(const ErrorRecord*, const char*) { return nullptr; }
const char* ModuleNames(const ErrorRecord*) { return kModuleParameter; }

void NoMessage(std::u16string& out, const ErrorRecord*) { out.clear(); }

// Narrow messages are widened byte by byte, without UTF-8 decoding.
void NarrowMessage(std::u16string& out, const ErrorRecord* record) {
  out.clear();
  // Read as unsigned char, so byte 0xE9 becomes unit 0x00E9 and not a sign-extended 0xFFE9.
  const auto* text = static_cast<const unsigned char*>(MessageText(record));
  if (text == nullptr) return;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
}

void WideMessage(std::u16string& out, const ErrorRecord* record) {
  out.clear();
  const auto* text = static_cast<const char16_t*>(MessageText(record));
  // assign reads up to the first zero unit, so it relies on the terminator stored with the text.
  if (text != nullptr) out.assign(text);
}

uint64_t HttpStatusNumber(const ErrorRecord* record, const char* name) {
  // An unknown name gives the same answer as a stored 0.
  return Is(name, "HttpStatus") ? ReadRecordWord64(record, kHttpStatusValueOffset) : 0;
}
const char* HttpStatusNames(const ErrorRecord*) { return kHttpStatusNames.text; }

uint64_t HttpResponseNumber(const ErrorRecord* record, const char* name) {
  // The 32-bit status was widened when stored, so the full 64-bit word is read back.
  return Is(name, "status") ? ReadRecordWord64(record, kHttpResponseStatusOffset) : 0;
}
const char* HttpResponseText(const ErrorRecord* record, const char* name) {
  if (Is(name, "uri")) {
    return static_cast<const char*>(
        ResolveTextRef(record, ReadRecordWord64(record, kHttpResponseUriRefOffset)));
  }
  return ModuleText(record, name);
}
const char* HttpResponseNames(const ErrorRecord*) { return kHttpResponseNames.text; }

}  // namespace

namespace Kinds {

// Entries are positional: destroy, clone, message, number, text, wide text, names. A record's
// header must have the fields that its table's functions read.
const ErrorRecordOps kPlain = {DestroyRecord, CloneRecord, NoMessage,  NoNumber,
                               ModuleText,    NoWideText,  ModuleNames};
const ErrorRecordOps kNarrowMessage = {DestroyRecord, CloneRecord, NarrowMessage, NoNumber,
                                       ModuleText,    NoWideText,  ModuleNames};
const ErrorRecordOps kWideMessage = {DestroyRecord, CloneRecord, WideMessage, NoNumber,
                                     ModuleText,    NoWideText,  ModuleNames};
const ErrorRecordOps kHttpStatus = {DestroyRecord, CloneRecord, WideMessage,    HttpStatusNumber,
                                    ModuleText,    NoWideText,  HttpStatusNames};
// The one table with its own text lookup, since uri is a text parameter besides the module name.
const ErrorRecordOps kHttpResponse = {DestroyRecord,      CloneRecord,      WideMessage,
                                      HttpResponseNumber, HttpResponseText, NoWideText,
                                      HttpResponseNames};

}  // namespace Kinds
}  // namespace Common
