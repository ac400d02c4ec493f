/// \file
/// \brief A host-side reader of the serialized error bytes that AccountServer_SerializeError()
/// writes (format in docs/error-format.md), and a readable multi-line text of the chain.
///
/// Header-only and standard C++17. The reader never reads outside the given bytes: a
/// cut-off or malformed tail stops decoding, keeps the records decoded before it and
/// marks the result incomplete. It reads the bytes of asc_error_serialize()
/// (account_server/c_client.h) as well.
///
/// \par Ownership and threads
/// A decoded error is a plain value that owns copies of every text; it does not refer
/// to the bytes or the handle it was decoded from, which stay the caller's. The
/// functions keep no state, so any thread may call them at any time; a DecodedError is
/// used by one thread at a time, or only read.
#ifndef ACCOUNT_SERVER_ERROR_DECODER_H
#define ACCOUNT_SERVER_ERROR_DECODER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "account_server/client.h"

namespace AccountServer {

/// Parameter type of the format: narrow text.
constexpr char kNarrowTextParameter = 'A';
/// Parameter type of the format: text held as UTF-16 by the record, UTF-8 in the bytes.
constexpr char kWideTextParameter = 'W';
/// Parameter type of the format: a 64-bit number.
constexpr char kNumberParameter = 'N';

/// The format version this reader understands.
constexpr uint8_t kErrorFormatVersion = 0x01;

namespace Detail {
// The reserved parameter names of a record's origin and module.
constexpr char kFileParameter[] = "$file";
constexpr char kFunctionParameter[] = "$func";
constexpr char kLineParameter[] = "$line";
constexpr char kModuleParameter[] = "$module";
}  // namespace Detail

/// One parameter of a record: a name and a typed value.
struct ErrorParameter {
  std::string name;     ///< e.g. "HttpStatus", "uri", "$module"
  char type = 0;        ///< kNarrowTextParameter, kWideTextParameter or kNumberParameter
  std::string text;     ///< the value of a text parameter (UTF-8 bytes as stored)
  uint64_t number = 0;  ///< the value of a number parameter
};

/// One record of the chain.
struct ErrorRecordView {
  uint32_t code = 0;                       ///< the error code (account_server/error_codes.h)
  uint64_t site = 0;                       ///< the site code, which names the raising place
  std::string message;                     ///< UTF-8, empty when the record has none
  std::vector<ErrorParameter> parameters;  ///< in the order of the bytes, origin included

  /// The first parameter called name, or null. The pointer lives as long as the record.
  /// \param name the parameter's name
  /// \return the parameter, or null
  const ErrorParameter* Find(std::string_view name) const {
    for (const ErrorParameter& parameter : parameters) {
      if (parameter.name == name) return &parameter;
    }
    return nullptr;
  }
  /// The record's origin: its file family, from the reserved parameter $file ("" when
  /// absent).
  /// \return the file family, or ""
  std::string File() const { return TextOf(Detail::kFileParameter); }
  /// The record's origin: its function, from $func ("" when absent).
  /// \return the function's name, or ""
  std::string Function() const { return TextOf(Detail::kFunctionParameter); }
  /// The module that made the record, from $module ("" when absent).
  /// \return the module's name, or ""
  std::string Module() const { return TextOf(Detail::kModuleParameter); }
  /// The record's origin: its line, from $line (0 when absent).
  /// \return the line, or 0
  uint64_t Line() const {
    const ErrorParameter* line = Find(Detail::kLineParameter);
    return line != nullptr && line->type == kNumberParameter ? line->number : 0;
  }

 private:
  std::string TextOf(std::string_view name) const {
    const ErrorParameter* parameter = Find(name);
    return parameter != nullptr && parameter->type != kNumberParameter ? parameter->text
                                                                       : std::string();
  }
};

/// A decoded error chain.
struct DecodedError {
  std::vector<ErrorRecordView> records;  ///< head (outermost failure) first
  /// True when the bytes were read to their end as a version byte and one or more
  /// whole record entries.
  bool complete = false;
};

namespace Detail {

// A bounds-checked cursor over the serialized bytes.
class ErrorByteReader {
 public:
  ErrorByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return position_ == size_; }

  bool ReadByte(uint8_t& out) {
    if (position_ >= size_) return false;
    out = data_[position_++];
    return true;
  }

  // A little-endian unsigned number of width bytes (at most 8).
  bool ReadLittleEndian(size_t width, uint64_t& out) {
    if (size_ - position_ < width) return false;
    out = 0;
    for (size_t i = 0; i < width; ++i) {
      out |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
    }
    position_ += width;
    return true;
  }

  // Bytes up to the next NUL, which is consumed; fails when there is no NUL.
  bool ReadTerminated(std::string& out) {
    for (size_t end = position_; end < size_; ++end) {
      if (data_[end] == 0) {
        out.assign(reinterpret_cast<const char*>(data_ + position_), end - position_);
        position_ = end + 1;
        return true;
      }
    }
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

inline bool ReadParameterValue(ErrorByteReader& reader, ErrorParameter& parameter) {
  uint8_t type = 0;
  if (!reader.ReadByte(type)) return false;
  parameter.type = static_cast<char>(type);
  switch (parameter.type) {
    case kNarrowTextParameter:
    case kWideTextParameter:
      return reader.ReadTerminated(parameter.text);
    case kNumberParameter:
      return reader.ReadLittleEndian(8, parameter.number);
    default:
      return false;  // an unknown type leaves no way to find the next field
  }
}

inline bool ReadRecordEntry(ErrorByteReader& reader, ErrorRecordView& record) {
  uint64_t code = 0;
  if (!reader.ReadLittleEndian(4, code) || !reader.ReadLittleEndian(8, record.site) ||
      !reader.ReadTerminated(record.message)) {
    return false;
  }
  record.code = static_cast<uint32_t>(code);
  for (;;) {
    ErrorParameter parameter;
    if (!reader.ReadTerminated(parameter.name)) return false;
    if (parameter.name.empty()) return true;  // the empty name ends the entry
    if (!ReadParameterValue(reader, parameter)) return false;
    record.parameters.push_back(std::move(parameter));
  }
}

// Makes text safe to print on one terminal line: control bytes become \xNN, except a
// line feed, which continues on a new line with the given indent.
inline void AppendPrintable(std::string& out, std::string_view text, std::string_view indent) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += '\n';
      out += indent;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
}

inline std::string Hex(uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

inline bool IsOriginParameter(const std::string& name) {
  return name == kFileParameter || name == kFunctionParameter || name == kLineParameter;
}

inline void AppendLocation(std::string& out, const ErrorRecordView& record) {
  const std::string file = record.File();
  const std::string function = record.Function();
  const uint64_t line = record.Line();
  if (file.empty() && function.empty() && line == 0) return;
  out += "    at ";
  AppendPrintable(out, file.empty() ? std::string("?") : file, "");
  if (line != 0) out += ":" + std::to_string(line);
  if (!function.empty()) {
    out += " in ";
    AppendPrintable(out, function, "");
  }
  out += '\n';
}

inline void AppendParameter(std::string& out, const ErrorParameter& parameter) {
  out += "    ";
  AppendPrintable(out, parameter.name, "");
  out += " = ";
  if (parameter.type == kNumberParameter) {
    out += std::to_string(parameter.number);
  } else {
    AppendPrintable(out, parameter.text, "      ");
  }
  out += '\n';
}

inline void AppendRecord(std::string& out, size_t index, const ErrorRecordView& record) {
  out += index == 0 ? "error " : "caused by ";
  out += Hex(record.code, 8);
  out += ": ";
  AppendPrintable(out, record.message.empty() ? std::string("(no message)") : record.message,
                  "    ");
  out += '\n';
  AppendLocation(out, record);
  out += "    site = " + Hex(record.site, 16) + '\n';
  for (const ErrorParameter& parameter : record.parameters) {
    if (!IsOriginParameter(parameter.name)) AppendParameter(out, parameter);
  }
}

}  // namespace Detail

/// Decodes size bytes at data (data may be null when size is 0). No bytes, or a version
/// other than kErrorFormatVersion, give no records.
/// \param data the serialized bytes
/// \param size their number
/// \return the records read, and whether the bytes were read whole
inline DecodedError DecodeError(const uint8_t* data, size_t size) {
  DecodedError decoded;
  if (data == nullptr || size == 0) return decoded;
  Detail::ErrorByteReader reader(data, size);
  uint8_t version = 0;
  if (!reader.ReadByte(version) || version != kErrorFormatVersion) return decoded;
  while (!reader.AtEnd()) {
    ErrorRecordView record;
    if (!Detail::ReadRecordEntry(reader, record)) return decoded;
    decoded.records.push_back(std::move(record));
  }
  decoded.complete = !decoded.records.empty();
  return decoded;
}

/// Decodes the bytes of an exported error handle (the handle stays the caller's). A
/// null handle, which stands for success, gives no records.
/// \param error a handle an exported function returned, or null
/// \return the records read, and whether the bytes were read whole
inline DecodedError DecodeError(const AccountServer_Error* error) {
  const uint32_t size = AccountServer_SerializeError(error, nullptr, 0);
  if (size == 0) return DecodedError();
  std::vector<uint8_t> bytes(size);
  AccountServer_SerializeError(error, bytes.data(), size);
  return DecodeError(bytes.data(), bytes.size());
}

/// The chain as readable text: one block per record, head first, with the code in
/// hex, the message, file:line and function, the site code and the other parameters.
/// Control characters are shown escaped. Nothing is added beyond what the records hold,
/// except a last line that says so when the bytes could not be read whole.
/// \param decoded a decoded chain
/// \return the text, one line feed at the end of each line
inline std::string FormatDecodedError(const DecodedError& decoded) {
  std::string out;
  for (size_t i = 0; i < decoded.records.size(); ++i) {
    Detail::AppendRecord(out, i, decoded.records[i]);
  }
  if (!decoded.complete) {
    out += decoded.records.empty() ? "(the error data could not be read)\n"
                                   : "(the error data ends early; the rest could not be read)\n";
  }
  return out;
}

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_ERROR_DECODER_H
