// account-server-client: a command-line host program of the account server client
// library, one sub-command per exported operation. Exit codes: exit_codes.h.
#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "account_server/version.h"
#include "client_lifecycle.h"
#include "command_line.h"
#include "error_report.h"
#include "exit_codes.h"
#include "help.h"
#include "operations.h"
#include "request_options.h"
#include "result_output.h"
#include "verbosity.h"

namespace {

using Cli::kExitFailure;
using Cli::kExitSuccess;
using Cli::kExitUsage;

// The program's and the library's (one version, from account_server/version.h) and the
// libcurl actually loaded, with its TLS library.
std::string VersionText() {
  return "account-server-client " ACCOUNT_SERVER_CLIENT_VERSION_STRING
         "\n"
         "libaccount_server_client " ACCOUNT_SERVER_CLIENT_VERSION_STRING "\n" +
         std::string(curl_version()) + "\n";
}

// A result nobody can read is a failure: a full disk or a closed pipe must not look
// like success to a script.
int Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitSuccess;
  std::fprintf(stderr, "account-server-client: cannot write to standard output: %s\n",
               std::strerror(errno));
  return kExitFailure;
}

// Runs a prepared operation between Run and Stop of the library's client.
int Execute(const Cli::Invocation& invocation, const Http::Client::Settings& settings,
            const Cli::PreparedOperation& operation) {
  Cli::ClientLifecycle client(settings);
  const Cli::ReportStyle style = Cli::ReportStyleOf(invocation);
  if (Cli::ErrorHandle error = client.Run()) {
    return Cli::ReportLifecycleFailure("starting the client", *error, style);
  }
  Cli::OperationResult result;
  Cli::ErrorHandle error = operation(result);
  int status = kExitSuccess;
  if (error) {
    status = Cli::ReportFailure(Cli::SubjectOf(invocation, settings.proxy), *error, style);
  } else {
    status = Print(Cli::FormatResult(result, invocation.Has("--json")));
  }
  if (Cli::ErrorHandle stopError = client.Stop()) {
    const int stopStatus = Cli::ReportLifecycleFailure("stopping the client", *stopError, style);
    if (status == kExitSuccess) status = stopStatus;
  }
  return status;
}

int Main(const std::vector<std::string>& arguments) {
  const Cli::Invocation invocation = Cli::ParseCommandLine(arguments);
  if (invocation.version) {
    return Print(VersionText());
  }
  if (invocation.help) {
    return Print(invocation.command ? Cli::CommandHelp(*invocation.command) : Cli::ProgramHelp());
  }
  if (invocation.command == nullptr) throw Cli::UsageError("no sub-command given");
  Cli::ApplyVerbosity(invocation);
  // Every option and secret is checked before anything is sent.
  const Http::Client::Settings settings = Cli::ReadHttpSettings(invocation);
  const Cli::PreparedOperation operation = Cli::PrepareOperation(invocation);
  return Execute(invocation, settings, operation);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return Main(arguments);
  } catch (const Cli::UsageError& error) {
    return Cli::ReportProgramFailure(error.what(), kExitUsage, Cli::AsksForJson(arguments));
  } catch (const std::exception& error) {
    return Cli::ReportProgramFailure(error.what(), kExitFailure, Cli::AsksForJson(arguments));
  }
}
