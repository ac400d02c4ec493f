// The result of a sub-command and how it is printed: "name: value" lines, the bare
// value for sub-commands that are asked for one value, or one JSON object.
#ifndef TOOLS_CLI_RESULT_OUTPUT_H
#define TOOLS_CLI_RESULT_OUTPUT_H

#include <string>
#include <vector>

namespace Cli {

struct ResultField {
  std::string name;
  std::string value;
  bool literal = false;  // JSON: written as it is (true, false, a number), not as a string
};

struct OperationResult {
  std::vector<ResultField> fields;
  // Human output prints only the first field's value, so that the shell can take it
  // with $(...) (token, client-secret).
  bool bareValue = false;
  // Human output prints this line instead of the fields when it is not empty.
  std::string summary;
};

// Text to print on standard output.
std::string FormatResult(const OperationResult& result, bool json);

// text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace Cli

#endif  // TOOLS_CLI_RESULT_OUTPUT_H
