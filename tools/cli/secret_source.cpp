// Secrets from files or environment variables.
#include "secret_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "input_checks.h"

namespace Cli {
namespace {

// Looks up secrets and plain settings in an option first and an environment variable second; an
// option that was given wins even when its value is empty. For a secret the option holds a path,
// read by ReadSecretFile, while the variable holds the secret itself, and both routes end in
// CheckSecretText. OptionOrEnvironment makes no check and returns an empty string where ReadSecret
// would throw.
constexpr const char* kStandardInput = "-";

std::string ReadStream(std::istream& stream) {
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

std::string ReadSecretFile(const std::string& fileOption, const std::string& path) {
  std::string secret;
  if (path == kStandardInput) {
    secret = ReadStream(std::cin);
  } else {
    CheckReadableFile(fileOption, path);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      throw UsageError(fileOption + ": cannot read '" + path + "': " + std::strerror(errno));
    }
    secret = ReadStream(file);
  }
  const std::string name = path == kStandardInput ? "standard input" : "the file '" + path + "'";
  // LF goes before CR, so "abc\r\n" becomes "abc". Only one line end is removed: "abc\n\n" keeps
  // an LF for CheckSecretText to refuse. The emptiness test comes afterwards, so a file holding
  // just a line end counts as empty.
  if (!secret.empty() && secret.back() == '\n') secret.pop_back();
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  if (secret.empty()) throw UsageError(fileOption + ": " + name + " is empty");
  CheckSecretText(fileOption, secret);
  return secret;
}

}  // namespace

std::string ReadSecret(const Invocation& invocation, const std::string& fileOption,
                       const char* variable) {
  if (invocation.Has(fileOption)) return ReadSecretFile(fileOption, invocation.Get(fileOption));
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') {
    throw UsageError(std::string("'") + invocation.command->name + "' needs a secret: set " +
                     variable + " or give " + fileOption + " FILE");
  }
  CheckSecretText(variable, value);
  return value;
}

std::string OptionOrEnvironment(const Invocation& invocation, const std::string& option,
                                const char* variable) {
  if (invocation.Has(option)) return invocation.Get(option);
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace Cli
