// The command line of account-server-client: the sub-commands, the options each one
// takes, and the parser that turns argv into an Invocation or a UsageError.
#ifndef TOOLS_CLI_COMMAND_LINE_H
#define TOOLS_CLI_COMMAND_LINE_H

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Cli {

// A mistake in how the program was called; the program exits with kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  const char* name;      // "--base-url"
  const char* argument;  // placeholder of its value ("URL"), or null for a flag
  const char* help;
};

struct CommandSpec {
  const char* name;
  const char* summary;                // one line for the program's help
  const char* description;            // the sub-command's help text
  std::vector<const char*> options;   // names of the options it takes
  std::vector<const char*> required;  // options that must be given
};

const std::vector<OptionSpec>& AllOptions();
// The names of the options every sub-command takes.
const std::vector<const char*>& CommonOptions();
const std::vector<CommandSpec>& AllCommands();
const OptionSpec* FindOption(const std::string& name);
const CommandSpec* FindCommand(const std::string& name);

struct Invocation {
  const CommandSpec* command = nullptr;  // null: no sub-command given
  bool help = false;
  bool version = false;
  std::map<std::string, std::string> values;  // option name to value ("" for a flag)

  bool Has(const std::string& option) const { return values.count(option) != 0; }
  // The option's value, or fallback when it was not given.
  std::string Get(const std::string& option, const std::string& fallback = "") const;
};

// Parses arguments after the program name. Options may come before or after the
// sub-command, as "--name value" or "--name=value"; the short flags (-h, -V, -v, -q)
// also together ("-vq"); "--" ends the options.
Invocation ParseCommandLine(const std::vector<std::string>& arguments);

// Whether the arguments give --json, read as the parser reads them but without failing,
// so that a usage error can be reported as JSON too.
bool AsksForJson(const std::vector<std::string>& arguments);

}  // namespace Cli

#endif  // TOOLS_CLI_COMMAND_LINE_H
