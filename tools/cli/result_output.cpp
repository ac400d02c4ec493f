// Printing sub-command results for people and for programs.
#include "result_output.h"

#include <cstdio>

#include "shared/printable_text.h"

namespace Cli {
namespace {

using Text::PrintableText;

// Turns an OperationResult into text, either one JSON object or human-readable lines, as the flag
// given to FormatResult picks. JSON writes every field and ignores summary and bareValue; the
// human form prefers the summary, then the bare first value, then one line per field. Values are
// escaped by JsonString or PrintableText, except a literal field in JSON, which is copied
// unchanged and so must already be valid JSON. The text is returned, not printed.
std::string FormatJson(const OperationResult& result) {
  std::string out = "{";
  for (size_t i = 0; i < result.fields.size(); ++i) {
    const ResultField& field = result.fields[i];
    if (i != 0) out += ", ";
    out += JsonString(field.name) + ": " + (field.literal ? field.value : JsonString(field.value));
  }
  return out + "}\n";
}

std::string FormatHuman(const OperationResult& result) {
  if (!result.summary.empty()) return PrintableText(result.summary) + "\n";
  if (result.bareValue && !result.fields.empty()) {
    return PrintableText(result.fields.front().value) + "\n";
  }
  std::string out;
  for (const ResultField& field : result.fields) {
    out += field.name + ": " + PrintableText(field.value) + "\n";
  }
  return out;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;  // UTF-8 passes through
        }
    }
  }
  return out + "\"";
}

std::string FormatResult(const OperationResult& result, bool json) {
  return json ? FormatJson(result) : FormatHuman(result);
}

}  // namespace Cli
