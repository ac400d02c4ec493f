// Turning libhttp's serialized error bytes, as the host decoder reads them, back into
// a chain of imported records: which entries a record can hold, the record builder
// and the imported kind's operations.
#include "http_objects/http_error_import.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "account_server/error_codes.h"
#include "account_server/error_decoder.h"
#include "errors/dynamic_buffer.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "errors/utf.h"
#include "http_objects/intern_name.h"
#include "shared/error_format.h"
#include "sites.h"

namespace AccountServer {
namespace {

constexpr uint32_t kFirstCallSize = 512;
constexpr size_t kCodeAndSiteBytes = 12;
// Keeps every record block far below 4 GiB (UTF-16 at most doubles the bytes).
constexpr size_t kEntryLimit = 0x40000000;

// The host decoder keeps its own copies of the format's constants, so that it needs
// nothing but the public headers; reading with it needs them to be the format's.
constexpr bool Same(std::string_view decoder, std::string_view format) { return decoder == format; }
static_assert(kErrorFormatVersion == ErrorFormat::kVersion, "error format");
static_assert(kNarrowTextParameter == ErrorFormat::kNarrowType, "error format");
static_assert(kWideTextParameter == ErrorFormat::kWideType, "error format");
static_assert(kNumberParameter == ErrorFormat::kNumberType, "error format");
static_assert(Same(Detail::kFileParameter, ErrorFormat::kFileParameter) &&
                  Same(Detail::kFunctionParameter, ErrorFormat::kFunctionParameter) &&
                  Same(Detail::kLineParameter, ErrorFormat::kLineParameter) &&
                  Same(Detail::kModuleParameter, ErrorFormat::kModuleParameter),
              "error format");

// ---- The imported kind's operations -------------------------------------------

uint32_t TableWord(const Common::ErrorRecord* record, uint32_t index) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(record) + kImportedTableOffset + 4 * index,
              sizeof word);
  return word;
}

const char* NamesOf(const Common::ErrorRecord* record) {
  return reinterpret_cast<const char*>(record) + TableWord(record, 0);
}

// The number of ordinary parameters: the message follows the parameter table.
uint32_t ParameterCount(const Common::ErrorRecord* record) {
  const uint64_t messageRef = Common::ReadRecordWord64(record, Common::kMessageRefOffset);
  return static_cast<uint32_t>((messageRef - kImportedTableOffset) / 4 - 1);
}

// The value (its type byte) of the parameter called name, or null. The walk never
// goes past the table, whatever the names list holds.
const uint8_t* FindValue(const Common::ErrorRecord* record, const char* name) {
  const size_t length = std::strlen(name);
  const char* piece = NamesOf(record);
  const uint32_t count = ParameterCount(record);
  for (uint32_t k = 1; k <= count; ++k) {
    const char* comma = std::strchr(piece, ',');
    const size_t pieceLength =
        comma != nullptr ? static_cast<size_t>(comma - piece) : std::strlen(piece);
    if (pieceLength == length && std::memcmp(piece, name, length) == 0 &&
        (comma != nullptr || length != 0)) {
      return reinterpret_cast<const uint8_t*>(record) + TableWord(record, k);
    }
    if (comma == nullptr) return nullptr;
    piece = comma + 1;
  }
  return nullptr;
}

const uint8_t* FindTyped(const Common::ErrorRecord* record, const char* name, char type) {
  const uint8_t* value = FindValue(record, name);
  return value != nullptr && *value == static_cast<uint8_t>(type) ? value + 1 : nullptr;
}

void ImportedMessage(std::u16string& out, const Common::ErrorRecord* record) {
  const auto* text = static_cast<const char16_t*>(
      Common::ResolveTextRef(record, Common::ReadRecordWord64(record, Common::kMessageRefOffset)));
  if (text == nullptr) {
    out.clear();
  } else {
    out.assign(text);
  }
}

uint64_t ImportedNumber(const Common::ErrorRecord* record, const char* name) {
  const uint8_t* value = FindTyped(record, name, ErrorFormat::kNumberType);
  uint64_t number = 0;
  if (value != nullptr) std::memcpy(&number, value, sizeof number);
  return number;
}

const char* ImportedText(const Common::ErrorRecord* record, const char* name) {
  return reinterpret_cast<const char*>(FindTyped(record, name, ErrorFormat::kNarrowType));
}

const char16_t* ImportedWideText(const Common::ErrorRecord* record, const char* name) {
  return reinterpret_cast<const char16_t*>(FindTyped(record, name, ErrorFormat::kWideType));
}

const Common::ErrorRecordOps kImportedOps = {
    Common::DestroyRecord, Common::CloneRecord, ImportedMessage, ImportedNumber,
    ImportedText,          ImportedWideText,    NamesOf};

// ---- Taking the decoded entries ------------------------------------------------
// The host decoder reads the bytes; an entry it reads may still be one that no
// imported record can hold, which ends the chain there.

bool IsLocation(const ErrorParameter& parameter) {
  const std::string& name = parameter.name;
  return ((name == ErrorFormat::kFileParameter || name == ErrorFormat::kFunctionParameter) &&
          parameter.type == ErrorFormat::kNarrowType) ||
         (name == ErrorFormat::kLineParameter && parameter.type == ErrorFormat::kNumberType);
}

// The bytes the entry took: code, site, message, each parameter, the closing NUL.
size_t EntrySize(const ErrorRecordView& entry) {
  size_t size = kCodeAndSiteBytes + entry.message.size() + 2;
  for (const ErrorParameter& parameter : entry.parameters) {
    const size_t value = parameter.type == ErrorFormat::kNumberType ? 8 : parameter.text.size() + 1;
    size += parameter.name.size() + 2 + value;
  }
  return size;
}

// Code 0 is success, which no record stands for. Names are joined with commas in
// the record: a name holding one would shift every lookup.
bool FitsARecord(const ErrorRecordView& entry) {
  if (entry.code == 0 || EntrySize(entry) > kEntryLimit) return false;
  for (const ErrorParameter& parameter : entry.parameters) {
    if (parameter.name.find(',') != std::string::npos) return false;
  }
  return true;
}

std::string OrdinaryNames(const ErrorRecordView& entry) {
  std::string names;
  for (const ErrorParameter& parameter : entry.parameters) {
    if (IsLocation(parameter)) continue;
    if (!names.empty()) names += ',';
    names += parameter.name;
  }
  return names;
}

// ---- Building a record ---------------------------------------------------------

void AppendUtf16(Common::DynamicBuffer& buffer, const std::u16string& text) {
  buffer.Append(text.c_str(), static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
}

void WriteWord(Common::DynamicBuffer& buffer, uint32_t index, uint32_t value) {
  buffer.Write(kImportedTableOffset + 4 * index, &value, sizeof value);
}

// Appends an ordinary parameter's value; false when a 'W' text is not clean.
bool AppendValue(Common::DynamicBuffer& buffer, uint32_t index, const ErrorParameter& parameter) {
  std::u16string wide;
  if (parameter.type == ErrorFormat::kWideType) {
    bool clean = true;
    wide = Common::Utf8ToUtf16(parameter.text, &clean);
    if (!clean) return false;
    if ((buffer.Size() + 1) % 2 != 0) buffer.Append(nullptr, 1);
  }
  WriteWord(buffer, index, buffer.Size());
  buffer.Append(&parameter.type, 1);
  if (parameter.type == ErrorFormat::kWideType) {
    AppendUtf16(buffer, wide);
  } else if (parameter.type == ErrorFormat::kNumberType) {
    buffer.Append(&parameter.number, sizeof parameter.number);
  } else {
    buffer.Append(parameter.text.c_str(), static_cast<uint32_t>(parameter.text.size() + 1));
  }
  return true;
}

void SetLocation(Common::ErrorRecord& header, const ErrorParameter& parameter) {
  if (parameter.name == ErrorFormat::kFileParameter) {
    header.file = InternName(parameter.text.c_str());
  } else if (parameter.name == ErrorFormat::kFunctionParameter) {
    header.function = InternName(parameter.text.c_str());
  } else {
    header.line = static_cast<int32_t>(static_cast<uint32_t>(parameter.number));
  }
}

// The finished block, or null when a 'W' value is not clean UTF-8.
Common::ErrorRecord* BuildRecord(const ErrorRecordView& entry, const std::u16string& message,
                                 int32_t refs) {
  const auto ordinary = static_cast<uint32_t>(
      std::count_if(entry.parameters.begin(), entry.parameters.end(),
                    [](const ErrorParameter& parameter) { return !IsLocation(parameter); }));
  Common::DynamicBuffer buffer;
  buffer.Append(nullptr, kImportedTableOffset);
  buffer.Append(nullptr, 4 * (ordinary + 1));
  const uint64_t messageRef = buffer.Size();
  AppendUtf16(buffer, message);
  WriteWord(buffer, 0, buffer.Size());
  const std::string names = OrdinaryNames(entry);
  buffer.Append(names.c_str(), static_cast<uint32_t>(names.size() + 1));

  Common::ErrorRecord header = {};
  uint32_t index = 0;
  for (const ErrorParameter& parameter : entry.parameters) {
    if (IsLocation(parameter)) {
      SetLocation(header, parameter);
    } else if (!AppendValue(buffer, ++index, parameter)) {
      return nullptr;
    }
  }
  header.refs = refs;
  header.code = entry.code;
  header.ops = &kImportedOps;
  header.site = entry.site;
  header.size = buffer.Size();
  buffer.Write(0, &header, sizeof header);
  buffer.Write(Common::kMessageRefOffset, &messageRef, sizeof messageRef);
  return reinterpret_cast<Common::ErrorRecord*>(buffer.Release());
}

// The entry's record, or null when it does not fit one or a text is not clean UTF-8.
Common::ErrorRecord* ImportEntry(const ErrorRecordView& entry, int32_t refs) {
  if (!FitsARecord(entry)) return nullptr;
  bool clean = true;
  const std::u16string message = Common::Utf8ToUtf16(entry.message, &clean);
  return clean ? BuildRecord(entry, message, refs) : nullptr;
}

// The records of bytes[0, size): the first with count 0 taken by the result, the
// others held by their predecessors.
Common::Error ReadChain(const uint8_t* bytes, size_t size) {
  Common::Error result;
  Common::ErrorRecord* last = nullptr;
  for (const ErrorRecordView& entry : DecodeError(bytes, size).records) {
    Common::ErrorRecord* record = ImportEntry(entry, last == nullptr ? 0 : 1);
    if (record == nullptr) break;
    if (last == nullptr) {
      result = Common::Error(record);
    } else {
      last->next = record;
    }
    last = record;
  }
  return result;
}

std::vector<uint8_t> SerializeAll(const HTTP_Error* handle, uint32_t& length) {
  std::vector<uint8_t> bytes(kFirstCallSize);
  length = HTTP_SerializeError(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
  while (length > bytes.size()) {
    bytes.resize(length);
    length = HTTP_SerializeError(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  return bytes;
}

}  // namespace

Common::Error ImportHttpError(HTTP_Error* handle) {
  if (handle == nullptr) return Common::kSuccess;
  uint32_t length = 0;
  const std::vector<uint8_t> bytes = SerializeAll(handle, length);
  Common::Error result = ReadChain(bytes.data(), length);
  if (!result.IsFailure()) {
    // A failure must never be lost because its bytes cannot be read.
    result = Common::MakeError(AccountServer::Sites::kUnreadableHttpError,
                               AccountServer::ErrorCodes::kUnreadableHttpError,
                               kUnreadableHttpErrorMessage);
  }
  HTTP_DeleteError(handle);
  return result;
}

}  // namespace AccountServer
