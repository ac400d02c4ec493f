// Help texts of account-server-client.
#include "help.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace Cli {
namespace {

constexpr const char* kEnvironmentHelp =
    "Environment:\n"
    "  ASC_BASE_URL        base URL when --base-url is not given\n"
    "  ASC_ACCESS_TOKEN    bearer token of tenant, agent, storage, client-secret\n"
    "  ASC_CLIENT_ID       client id of client-secret, register, unregister and token\n"
    "                      when --client-id is not given\n"
    "  ASC_CLIENT_SECRET   client secret of token\n"
    "  ASC_AUTHORIZATION   complete Authorization header value of register, unregister\n"
    "  ASC_PROXY_USER      user:password of the proxy\n"
    "  http_proxy, https_proxy, ALL_PROXY, no_proxy\n"
    "                      the proxy when --proxy is not given, chosen as curl chooses\n"
    "                      it (--noproxy: none)\n"
    "  ASC_LOG_LEVEL       lowest level of the library's log lines (default here: 5,\n"
    "                      none but failed internal checks; --verbose: 0, --quiet: none)\n"
    "  ASC_HTTP_TRACE      1: write each HTTP exchange as curl -v does to standard error,\n"
    "                      secrets and bodies left out (--verbose sets it, --quiet clears it)\n"
    "  A --...-file option beats its variable; the file - is standard input. Secrets are\n"
    "  never taken as command-line values and never printed, except the value a\n"
    "  sub-command is asked for.\n";

// The promise under code 2 that nothing was sent rests on main, which reads all settings and
// prepares the operation before it starts the client.
constexpr const char* kExitCodeHelp =
    "Exit codes:\n"
    "  0  success\n"
    "  1  any other failure (one line on standard error says what failed)\n"
    "  2  usage error: bad sub-command, option, URL, file or secret; nothing was sent\n"
    "  3  authentication or authorization refused (HTTP 401 or 403)\n"
    "  4  not found (HTTP 404)\n"
    "  5  conflict, e.g. the client is already registered (HTTP 409)\n"
    "  6  server unavailable: cannot connect, time-out, TLS failure, HTTP 502/503/504\n"
    "  7  an answer that is not as expected (not JSON, not an agent, ...)\n";

// Width of the left column: help text starts after 31 characters, which leaves 49 for it on an
// 80-character line.
constexpr size_t kHelpColumn = 31;
constexpr size_t kLineWidth = 80;

// "  --name ARG   help", the help wrapped at word ends into the help column.
std::string OptionLine(const OptionSpec& option) {
  std::string line = std::string("  ") + option.name;
  if (option.argument != nullptr) line += std::string(" ") + option.argument;
  // At least one space always follows the label. A label of up to 30 characters is padded to 31;
  // one of 35 becomes 36, and its help starts further right on the same line.
  line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
  std::string text;
  size_t column = line.size();
  std::istringstream words(option.help);
  for (std::string word; words >> word;) {
    // A line may be exactly 80 wide: at column 75 a word of 4 still fits (75 + 1 + 4), a word of 5
    // wraps. The first test keeps a word longer than the whole column from being wrapped again and
    // leaving an empty line.
    if (column > kHelpColumn && column + 1 + word.size() > kLineWidth) {
      text += "\n" + std::string(kHelpColumn, ' ');
      column = kHelpColumn;
    } else if (column > kHelpColumn) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return line + text + "\n";
}

}  // namespace

std::string ProgramHelp() {
  std::string text =
      "Usage: account-server-client <sub-command> [options]\n"
      "  or:  account-server-client <sub-command> --help\n"
      "  or:  account-server-client help [<sub-command>]\n"
      "\n"
      "Calls the account server and its token endpoint through the account server\n"
      "client library. Results go to standard output (--json for JSON); errors and the\n"
      "library's log lines go to standard error.\n"
      "\n"
      "Sub-commands:\n";
  for (const CommandSpec& command : AllCommands()) {
    char line[256];
    // The buffer bounds the line at 255 characters, line end included, so summaries must stay well
    // below that.
    std::snprintf(line, sizeof line, "  %-16s %s\n", command.name, command.summary);
    text += line;
  }
  text += "\nOptions:\n";
  text += OptionLine(*FindOption("--help"));
  text += OptionLine(*FindOption("--version"));
  text += "\nOptions of every sub-command (see <sub-command> --help for the others):\n";
  for (const char* name : CommonOptions()) {
    // --help is in the common options but was already printed under "Options:" above.
    if (std::string(name) != "--help") text += OptionLine(*FindOption(name));
  }
  text += "\n";
  text += kEnvironmentHelp;
  text += "\n";
  text += kExitCodeHelp;
  return text;
}

std::string CommandHelp(const CommandSpec& command) {
  std::string text = std::string("Usage: account-server-client ") + command.name;
  for (const char* required : command.required) {
    // Each required option must be in the option table and take an argument, since both the lookup
    // and the argument are used without a null check.
    text += std::string(" ") + required + " " + FindOption(required)->argument;
  }
  text += " [options]\n\n";
  text += command.description;
  text += "\n\nOptions:\n";
  for (const char* name : command.options) text += OptionLine(*FindOption(name));
  text += "\n";
  text += kEnvironmentHelp;
  text += "\n";
  text += kExitCodeHelp;
  return text;
}

}  // namespace Cli
