// Reading libhttp's serialized error bytes back into a chain of imported records:
// the read loop, the record builder and the imported kind's operations.
#include "http_objects/http_error_import.h"

#include <cstring>
#include <string>
#include <vector>

#include "account_server/error_codes.h"
#include "errors/dynamic_buffer.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "errors/utf.h"
#include "http_objects/intern_name.h"
#include "sites.h"

namespace Common {
namespace {

constexpr uint32_t kFirstCallSize = 512;
constexpr size_t kEntryMinimum = 12;  // error code and site code
constexpr uint8_t kFormatVersion = 0x01;
// Keeps every record block far below 4 GiB (UTF-16 at most doubles the bytes).
constexpr size_t kEntryLimit = 0x40000000;

// ---- The imported kind's operations -------------------------------------------

uint32_t TableWord(const ErrorRecord* record, uint32_t index) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(record) + kImportedTableOffset + 4 * index,
              sizeof word);
  return word;
}

const char* NamesOf(const ErrorRecord* record) {
  return reinterpret_cast<const char*>(record) + TableWord(record, 0);
}

// The number of ordinary parameters: the message follows the parameter table.
uint32_t ParameterCount(const ErrorRecord* record) {
  const uint64_t messageRef = ReadRecordWord64(record, kMessageRefOffset);
  return static_cast<uint32_t>((messageRef - kImportedTableOffset) / 4 - 1);
}

// The value (its type byte) of the parameter called name, or null. The walk never
// goes past the table, whatever the names list holds.
const uint8_t* FindValue(const ErrorRecord* record, const char* name) {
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

const uint8_t* FindTyped(const ErrorRecord* record, const char* name, char type) {
  const uint8_t* value = FindValue(record, name);
  return value != nullptr && *value == static_cast<uint8_t>(type) ? value + 1 : nullptr;
}

void ImportedMessage(std::u16string& out, const ErrorRecord* record) {
  const auto* text = static_cast<const char16_t*>(
      ResolveTextRef(record, ReadRecordWord64(record, kMessageRefOffset)));
  if (text == nullptr) {
    out.clear();
  } else {
    out.assign(text);
  }
}

uint64_t ImportedNumber(const ErrorRecord* record, const char* name) {
  const uint8_t* value = FindTyped(record, name, 'N');
  uint64_t number = 0;
  if (value != nullptr) std::memcpy(&number, value, sizeof number);
  return number;
}

const char* ImportedText(const ErrorRecord* record, const char* name) {
  return reinterpret_cast<const char*>(FindTyped(record, name, 'A'));
}

const char16_t* ImportedWideText(const ErrorRecord* record, const char* name) {
  return reinterpret_cast<const char16_t*>(FindTyped(record, name, 'W'));
}

const ErrorRecordOps kImportedOps = {DestroyRecord,  CloneRecord,  ImportedMessage,
                                     ImportedNumber, ImportedText, ImportedWideText,
                                     NamesOf};

// ---- Reading the bytes -----------------------------------------------------------

struct Parameter {
  std::string name;
  uint8_t type = 0;
  const uint8_t* value = nullptr;  // after the type byte
  size_t valueSize = 0;            // 'A' and 'W': with the NUL
  bool location = false;
};

struct Entry {
  uint32_t code = 0;
  uint64_t site = 0;
  std::u16string message;
  std::vector<Parameter> parameters;
  std::string names;
};

class EntryReader {
 public:
  EntryReader(const uint8_t* data, size_t size) : data_(data), size_(size), position_(1) {}

  // False when no further entry can be read: the data ends, a code is 0 or the
  // entry is malformed.
  bool Next(Entry& entry) {
    const size_t start = position_;
    if (size_ - position_ < kEntryMinimum) return false;
    entry.code = static_cast<uint32_t>(ReadLittleEndian(4));
    if (entry.code == 0) return false;
    entry.site = ReadLittleEndian(8);
    if (!ReadMessage(entry.message)) return false;
    if (!ReadParameters(entry)) return false;
    return position_ - start <= kEntryLimit;
  }

 private:
  uint64_t ReadLittleEndian(size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
      value |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
    position_ += width;
    return value;
  }

  // The position of the next NUL from position, or size_ when there is none.
  size_t FindNul(size_t from) const {
    const void* nul = std::memchr(data_ + from, 0, size_ - from);
    return nul == nullptr ? size_ : static_cast<size_t>(static_cast<const uint8_t*>(nul) - data_);
  }

  bool ReadMessage(std::u16string& message) {
    const size_t nul = FindNul(position_);
    if (nul == size_) return false;
    bool clean = true;
    message = Utf8ToUtf16(reinterpret_cast<const char*>(data_ + position_), &clean);
    position_ = nul + 1;
    return clean;
  }

  bool ReadParameters(Entry& entry) {
    for (;;) {
      if (position_ >= size_) return false;
      if (data_[position_] == 0) {
        ++position_;
        return true;
      }
      Parameter parameter;
      if (!ReadParameter(parameter)) return false;
      if (!parameter.location) {
        if (!entry.names.empty()) entry.names += ',';
        entry.names += parameter.name;
      }
      entry.parameters.push_back(std::move(parameter));
    }
  }

  bool ReadParameter(Parameter& parameter) {
    const size_t nameEnd = FindNul(position_);
    if (nameEnd == size_ || nameEnd + 1 == size_) return false;
    parameter.name.assign(reinterpret_cast<const char*>(data_ + position_), nameEnd - position_);
    // Names are joined with commas in the record: a name holding one is malformed.
    if (parameter.name.find(',') != std::string::npos) return false;
    parameter.type = data_[nameEnd + 1];
    parameter.value = data_ + nameEnd + 2;
    position_ = nameEnd + 2;
    if (parameter.type == 'N') {
      if (size_ - position_ < 8) return false;
      parameter.valueSize = 8;
    } else if (parameter.type == 'A' || parameter.type == 'W') {
      const size_t nul = FindNul(position_);
      if (nul == size_) return false;
      parameter.valueSize = nul + 1 - position_;
    } else {
      return false;
    }
    position_ += parameter.valueSize;
    parameter.location = IsLocation(parameter.name, parameter.type);
    return true;
  }

  static bool IsLocation(const std::string& name, uint8_t type) {
    return ((name == "$file" || name == "$func") && type == 'A') ||
           (name == "$line" && type == 'N');
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_;
};

// ---- Building a record ---------------------------------------------------------

void AppendUtf16(DynamicBuffer& buffer, const std::u16string& text) {
  buffer.Append(text.c_str(), static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
}

void WriteWord(DynamicBuffer& buffer, uint32_t index, uint32_t value) {
  buffer.Write(kImportedTableOffset + 4 * index, &value, sizeof value);
}

// Appends an ordinary parameter's value; false when a 'W' text is not clean.
bool AppendValue(DynamicBuffer& buffer, uint32_t index, const Parameter& parameter) {
  std::u16string wide;
  if (parameter.type == 'W') {
    bool clean = true;
    wide = Utf8ToUtf16(reinterpret_cast<const char*>(parameter.value), &clean);
    if (!clean) return false;
    if ((buffer.Size() + 1) % 2 != 0) buffer.Append(nullptr, 1);
  }
  WriteWord(buffer, index, buffer.Size());
  buffer.Append(&parameter.type, 1);
  if (parameter.type == 'W') {
    AppendUtf16(buffer, wide);
  } else {
    buffer.Append(parameter.value, static_cast<uint32_t>(parameter.valueSize));
  }
  return true;
}

void SetLocation(ErrorRecord& header, const Parameter& parameter) {
  const char* value = reinterpret_cast<const char*>(parameter.value);
  if (parameter.name == "$file") {
    header.file = InternName(value);
  } else if (parameter.name == "$func") {
    header.function = InternName(value);
  } else {
    uint64_t line;
    std::memcpy(&line, parameter.value, sizeof line);
    header.line = static_cast<int32_t>(static_cast<uint32_t>(line));
  }
}

// The finished block, or null when a value cannot be converted.
ErrorRecord* BuildRecord(const Entry& entry, int32_t refs) {
  uint32_t ordinary = 0;
  for (const Parameter& parameter : entry.parameters) ordinary += parameter.location ? 0 : 1;
  DynamicBuffer buffer;
  buffer.Append(nullptr, kImportedTableOffset);
  buffer.Append(nullptr, 4 * (ordinary + 1));
  const uint64_t messageRef = buffer.Size();
  AppendUtf16(buffer, entry.message);
  WriteWord(buffer, 0, buffer.Size());
  buffer.Append(entry.names.c_str(), static_cast<uint32_t>(entry.names.size() + 1));

  ErrorRecord header = {};
  uint32_t index = 0;
  for (const Parameter& parameter : entry.parameters) {
    if (parameter.location) {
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
  buffer.Write(kMessageRefOffset, &messageRef, sizeof messageRef);
  return reinterpret_cast<ErrorRecord*>(buffer.Release());
}

// The records of bytes[0, size): the first with count 0 taken by the result, the
// others held by their predecessors.
Error ReadChain(const uint8_t* bytes, size_t size) {
  Error result;
  if (size == 0 || bytes[0] != kFormatVersion) return result;
  EntryReader reader(bytes, size);
  ErrorRecord* last = nullptr;
  for (;;) {
    Entry entry;
    if (!reader.Next(entry)) break;
    ErrorRecord* record = BuildRecord(entry, last == nullptr ? 0 : 1);
    if (record == nullptr) break;
    if (last == nullptr) {
      result = Error(record);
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

Error ImportHttpError(HTTP_Error* handle) {
  if (handle == nullptr) return kSuccess;
  uint32_t length = 0;
  const std::vector<uint8_t> bytes = SerializeAll(handle, length);
  Error result = ReadChain(bytes.data(), length);
  if (!result.IsFailure()) {
    // A failure must never be lost because its bytes cannot be read.
    result =
        MakeError(AccountServer::Sites::kUnreadableHttpError,
                  AccountServer::ErrorCodes::kUnreadableHttpError, kUnreadableHttpErrorMessage);
  }
  HTTP_DeleteError(handle);
  return result;
}

}  // namespace Common
