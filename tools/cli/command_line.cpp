// The option and sub-command tables of account-server-client and the argv parser.
#include "command_line.h"

#include <algorithm>

namespace Cli {
namespace {

// Options every sub-command takes.
const std::vector<const char*> kCommonOptions = {"--base-url", "--json",    "--user-agent",
                                                 "--ca-file",  "--cert",    "--key",
                                                 "--insecure", "--timeout", "--connect-timeout",
                                                 "--proxy",    "--noproxy", "--proxy-user-file",
                                                 "--verbose",  "--quiet",   "--help"};
// Left out of register and unregister below, so the parser refuses --retries and its companions
// for those two.
const std::vector<const char*> kRetryOptions = {"--retries", "--retry-delay", "--retry-all"};
const std::vector<const char*> kQueryOptions = {"--id", "--access-token-file"};

// Secrets are refused as command-line values: other users can read them there.
const std::map<std::string, std::string> kSecretOptionHints = {
    {"--access-token", "use the variable ASC_ACCESS_TOKEN or --access-token-file FILE"},
    {"--client-secret", "use the variable ASC_CLIENT_SECRET or --client-secret-file FILE"},
    {"--authorization", "use the variable ASC_AUTHORIZATION or --authorization-file FILE"},
};

// Concatenates in the order given and does not remove duplicates.
std::vector<const char*> Join(std::initializer_list<std::vector<const char*>> lists) {
  std::vector<const char*> joined;
  for (const auto& list : lists) joined.insert(joined.end(), list.begin(), list.end());
  return joined;
}

bool Takes(const CommandSpec& command, const std::string& option) {
  // Comparing a std::string with a const char* compares the letters, not the addresses.
  return std::any_of(command.options.begin(), command.options.end(),
                     [&](const char* name) { return option == name; });
}

// The short forms of the options every program has; all of them are flags.
const std::map<std::string, std::string> kShortForms = {
    {"-h", "--help"}, {"-V", "--version"}, {"-v", "--verbose"}, {"-q", "--quiet"}};

// "-vq" as {"-v", "-q"} when every letter is a short flag; else the word alone (so
// that "-json" is answered as one unknown option, with its nearest name).
std::vector<std::string> ShortFlags(const std::string& word) {
  if (word.size() <= 2 || word[1] == '-') return {word};
  std::vector<std::string> flags;
  for (size_t i = 1; i < word.size(); ++i) {
    const std::string flag = {'-', word[i]};
    if (kShortForms.count(flag) == 0) return {word};
    flags.push_back(flag);
  }
  return flags;
}

// The pieces of one argument: "--name=value" or "--name".
struct OptionWord {
  std::string name;
  std::string value;
  // Tells "--id=" (an empty value was given) from "--id" (the value is the next argument).
  bool hasValue = false;
};

OptionWord SplitOptionWord(const std::string& word) {
  OptionWord split;
  const size_t equals = word.find('=');
  split.name = word.substr(0, equals);
  if (equals != std::string::npos) {
    split.value = word.substr(equals + 1);
    split.hasValue = true;
  }
  const auto longForm = kShortForms.find(split.name);
  if (longForm != kShortForms.end()) split.name = longForm->second;
  return split;
}

// Levenshtein distance: how many letters to change, add or drop.
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the distance table is enough. After pass i, row[j] is the distance between the
  // first i letters of a and the first j letters of b; the initial row is the cost of adding j
  // letters to nothing.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: the old row[j] is the diagonal neighbour of the next
      // column.
      const size_t above = row[j];
      // The three choices are dropping a letter of a, adding a letter of b, and changing one,
      // which is free if they match. Swapped letters cost two edits, so "agnet" is at distance 2
      // from "agent".
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// " (did you mean X?)" for the nearest name within two edits, else nothing: a typo
// gets its fix, a word that is far from every name gets no guess.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& names) {
  const std::string* nearest = nullptr;
  // One more than the largest distance accepted. Because the test below is strict, distance 2
  // passes, 3 does not, and the first name listed wins a tie.
  size_t best = 3;
  for (const std::string& name : names) {
    const size_t distance = EditDistance(word, name);
    if (distance < best) {
      best = distance;
      nearest = &name;
    }
  }
  return nearest ? " (did you mean " + *nearest + "?)" : "";
}

std::string UnknownCommand(const std::string& word) {
  // "help" is handled by the parser itself and is not in AllCommands(), so it is added here to be
  // suggested for a typo such as "hlep".
  std::vector<std::string> names = {"help"};
  for (const CommandSpec& command : AllCommands()) names.emplace_back(command.name);
  return "unknown sub-command '" + word + "'" + DidYouMean(word, names);
}

const OptionSpec& LookUpOption(const std::string& name) {
  // Checked before the table, because these names are not in AllOptions() and would otherwise be
  // reported as unknown. The message holds only the option's name, so a secret given as
  // --client-secret=VALUE is not echoed.
  const auto hint = kSecretOptionHints.find(name);
  if (hint != kSecretOptionHints.end()) {
    throw UsageError(name + " is not accepted: secrets are never taken from the command line; " +
                     hint->second);
  }
  const OptionSpec* option = FindOption(name);
  if (option == nullptr) {
    std::vector<std::string> names;
    for (const OptionSpec& known : AllOptions()) names.emplace_back(known.name);
    throw UsageError("unknown option " + name + DidYouMean(name, names));
  }
  return *option;
}

void CheckAgainstCommand(const Invocation& invocation) {
  if (invocation.command == nullptr) {
    if (invocation.help || invocation.version) return;
    if (!invocation.values.empty()) {
      throw UsageError("option " + invocation.values.begin()->first + " needs a sub-command");
    }
    return;
  }
  const CommandSpec& command = *invocation.command;
  for (const auto& [name, value] : invocation.values) {
    if (!Takes(command, name)) {
      throw UsageError("option " + name + " does not apply to '" + command.name + "'");
    }
  }
  if (invocation.help) return;
  if (invocation.Has("--verbose") && invocation.Has("--quiet")) {
    throw UsageError("--verbose and --quiet exclude each other");
  }
  if (invocation.Has("--id") && invocation.Has("--client-id")) {
    throw UsageError("--id and --client-id name the same client: give one of them");
  }
  if (invocation.Has("--proxy") && invocation.Has("--noproxy")) {
    throw UsageError("--proxy and --noproxy exclude each other");
  }
  if (invocation.Has("--key") && !invocation.Has("--cert")) {
    throw UsageError("--key needs --cert");
  }
  for (const char* required : command.required) {
    if (!invocation.Has(required)) {
      throw UsageError("'" + std::string(command.name) + "' needs " + required);
    }
    if (invocation.Get(required).empty()) {
      throw UsageError(std::string(required) + " needs a value that is not empty");
    }
  }
}

}  // namespace

const std::vector<const char*>& CommonOptions() { return kCommonOptions; }

const std::vector<OptionSpec>& AllOptions() {
  static const std::vector<OptionSpec> options = {
      {"--base-url", "URL", "scheme and authority of the server (default: $ASC_BASE_URL)"},
      {"--id", "ID", "id of the object to read"},
      {"--access-token-file", "FILE",
       "read the bearer token from FILE (default: $ASC_ACCESS_TOKEN)"},
      {"--client-id", "ID", "the client's id (default: $ASC_CLIENT_ID)"},
      {"--client-secret-file", "FILE",
       "read the client secret from FILE (default: $ASC_CLIENT_SECRET)"},
      {"--authorization-file", "FILE",
       "read the complete Authorization header value from FILE (default: $ASC_AUTHORIZATION)"},
      {"--tenant-id", "ID", "the tenant the client belongs to"},
      {"--type", "TYPE", "the client's type (default: agent)"},
      {"--agent-type", "TYPE", "the agent type recorded for the client (default: empty)"},
      {"--hostname", "NAME", "the host name recorded for the client (default: empty)"},
      {"--auth-method", "METHOD",
       "token endpoint authentication method (default: client_secret_post)"},
      {"--scope", "SCOPE", "scope to ask for (default: none)"},
      {"--user-agent", "TEXT",
       "User-Agent header of every request (default: account-server-client/VERSION)"},
      {"--retries", "N", "retry a failed exchange up to N more times (default: 0)"},
      {"--retry-delay", "SECONDS", "pause between attempts (default: 0)"},
      {"--retry-all", nullptr,
       "retry every failure; without it only an unreachable server or 502 is retried"},
      {"--ca-file", "FILE", "CA bundle for TLS verification (default: the system's)"},
      {"--cert", "FILE", "TLS client certificate (PEM) for mutual TLS"},
      {"--key", "FILE", "private key of the --cert certificate (default: in the certificate file)"},
      {"--insecure", nullptr, "do not verify the TLS peer (unsafe; for tests only)"},
      {"--timeout", "SECONDS", "limit for a whole exchange (default: 60)"},
      {"--connect-timeout", "SECONDS", "limit for connecting (default: 10)"},
      {"--proxy", "URL",
       "proxy for every request (default: the one $http_proxy, $https_proxy or $ALL_PROXY "
       "names for the base URL, unless $no_proxy names its host)"},
      {"--noproxy", nullptr, "no proxy, whatever the environment names"},
      {"--proxy-user-file", "FILE",
       "read the proxy's user:password from FILE (default: $ASC_PROXY_USER)"},
      {"--json", nullptr, "print the result as JSON, and a failure as JSON on standard error"},
      {"--verbose", nullptr,
       "also show a failure's error chain, the library's log lines (retries among them) and "
       "the HTTP exchange, secrets and bodies left out; -v"},
      {"--quiet", nullptr, "no log lines; a failure is still one line; -q"},
      {"--help", nullptr, "show help and exit; -h"},
      {"--version", nullptr, "show the version and exit; -V"},
  };
  return options;
}

// Each entry's option list decides what CheckAgainstCommand accepts, and its last list what it
// demands. The id of client-secret, unregister and token may come from ASC_CLIENT_ID, so it is not
// listed as required. Call this only once main has started: the table copies the lists above,
// which are filled during static initialization.
const std::vector<CommandSpec>& AllCommands() {
  static const std::vector<CommandSpec> commands = {
      {"tenant",
       "read a tenant's name and parent",
       "Reads a tenant with a bearer token.",
       Join({kQueryOptions, kRetryOptions, kCommonOptions}),
       {"--id"}},
      {"agent",
       "read an agent's tenant, agent type and host name",
       "Reads an agent (a client of type agent) with a bearer token.",
       Join({kQueryOptions, kRetryOptions, kCommonOptions}),
       {"--id"}},
      {"storage",
       "read a storage's name and URL",
       "Reads a storage with a bearer token. Storages without the supported capability fail.",
       Join({kQueryOptions, kRetryOptions, kCommonOptions}),
       {"--id"}},
      {"client-secret",
       "print a client's secret",
       "Reads a client's secret with a bearer token and prints it. The client is named\n"
       "by --client-id (or ASC_CLIENT_ID); --id ID is the same.",
       Join({{"--client-id"}, kQueryOptions, kRetryOptions, kCommonOptions}),
       {}},
      {"register",
       "register a client and print its credentials",
       "Registers an authentication client with the complete Authorization header value\n"
       "and prints the issued client id, client secret and registration access token.\n"
       "Sent once, never retried.",
       Join({{"--client-id", "--tenant-id", "--type", "--agent-type", "--hostname", "--auth-method",
              "--authorization-file"},
             kCommonOptions}),
       {"--tenant-id"}},
      {"unregister",
       "delete a registered client",
       "Deletes an authentication client with the complete Authorization header value.\n"
       "Sent once, never retried.",
       Join({{"--client-id", "--authorization-file"}, kCommonOptions}),
       {}},
      {"token",
       "print an access token for a client (client credentials grant)",
       "Asks the token endpoint (base URL + /idp/token) for an access token with the\n"
       "client's id and secret and prints it. Without --retries it is sent exactly once.",
       Join({{"--client-id", "--client-secret-file", "--scope"}, kRetryOptions, kCommonOptions}),
       {}},
  };
  return commands;
}

// The pointer leads into a static table and stays valid until the program exits; null means the
// name is unknown. Short forms are not found here, as SplitOptionWord has already replaced them.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& option : AllOptions()) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const CommandSpec* FindCommand(const std::string& name) {
  for (const CommandSpec& command : AllCommands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The fallback is for an option that is absent. One given with an empty value returns the empty
// string, not the fallback.
std::string Invocation::Get(const std::string& option, const std::string& fallback) const {
  const auto found = values.find(option);
  return found == values.end() ? fallback : found->second;
}

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
  Invocation invocation;
  bool optionsEnded = false;
  bool helpWord = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    const bool isOption = !optionsEnded && word.size() > 1 && word[0] == '-';
    if (!isOption) {
      if (invocation.command != nullptr) throw UsageError("unexpected argument '" + word + "'");
      if (word == "help") {  // help [<sub-command>]: the same as [<sub-command>] --help
        helpWord = true;
        continue;
      }
      invocation.command = FindCommand(word);
      if (invocation.command == nullptr) throw UsageError(UnknownCommand(word));
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    for (const std::string& piece : ShortFlags(word)) {
      OptionWord split = SplitOptionWord(piece);
      const OptionSpec& option = LookUpOption(split.name);
      if (option.argument == nullptr) {
        if (split.hasValue) throw UsageError("option " + split.name + " takes no value");
      } else if (!split.hasValue) {
        if (i + 1 >= arguments.size()) throw UsageError("option " + split.name + " needs a value");
        split.value = arguments[++i];
      }
      invocation.values[split.name] = split.value;
    }
  }
  invocation.help = helpWord || invocation.values.count("--help") != 0;
  invocation.version = invocation.values.count("--version") != 0;
  CheckAgainstCommand(invocation);
  return invocation;
}

bool AsksForJson(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
    const std::string& word = arguments[i];
    if (word.size() < 2 || word[0] != '-') continue;
    const OptionWord split = SplitOptionWord(word);
    if (split.name == "--json") return true;
    const OptionSpec* option = FindOption(split.name);
    if (option != nullptr && option->argument != nullptr && !split.hasValue) ++i;  // its value
  }
  return false;
}

}  // namespace Cli
