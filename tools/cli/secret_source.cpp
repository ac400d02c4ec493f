// Secrets from files or environment variables.
#include "secret_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Cli {
namespace {

std::string ReadSecretFile(const std::string& fileOption, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw UsageError(fileOption + ": cannot read '" + path + "': " + std::strerror(errno));
  }
  std::ostringstream content;
  content << file.rdbuf();
  std::string secret = content.str();
  if (!secret.empty() && secret.back() == '\n') secret.pop_back();
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  if (secret.empty()) throw UsageError(fileOption + ": the file '" + path + "' is empty");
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
  return value;
}

std::string OptionOrEnvironment(const Invocation& invocation, const std::string& option,
                                const char* variable) {
  if (invocation.Has(option)) return invocation.Get(option);
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace Cli
