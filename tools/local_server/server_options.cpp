// Command-line parsing with getopt_long.
#include "server_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>

namespace LocalServer {
namespace {

const char kUsage[] =
    "Usage: asc-local-server [options]\n"
    "\n"
    "An in-memory account server and token endpoint for demos and tests.\n"
    "Prints \"listening on URL\" as its first line; stops on SIGINT or SIGTERM.\n"
    "\n"
    "Options:\n"
    "  --host ADDRESS        address to listen on (default: 127.0.0.1)\n"
    "  --port N              port; 0 (the default) lets the system pick a free one\n"
    "  --seed FILE           seed data (default: the sample seed built in)\n"
    "  --enable-faults       serve the test controls /_faults, /_stats and /_capacity\n"
    "  --tls-cert FILE       serve HTTPS with this PEM certificate (with --tls-key)\n"
    "  --tls-key FILE        private key of --tls-cert (PEM)\n"
    "  --threads N           request threads (default: 64)\n"
    "  --capacity RATE[:QUEUE]\n"
    "                        serve RATE requests a second, one at a time, with at most\n"
    "                        QUEUE waiting (default: RATE); answer 503 beyond that\n"
    "  --metrics-file FILE   write one JSON line of counts a second to FILE\n"
    "  --quiet               no request log lines\n"
    "  --pid-file FILE       write the process id to FILE once listening\n"
    "  --url-file FILE       write the URL to FILE once listening\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "--pid-file and --url-file are written (atomically) once it listens and removed\n"
    "when it stops. --capacity raises --threads to QUEUE + 16 when it is less, since\n"
    "each waiting request holds a thread.\n";

#ifndef ASC_LOCAL_SERVER_VERSION
#define ASC_LOCAL_SERVER_VERSION "unknown"
#endif

enum Option {
  kHost = 1,
  kPort,
  kSeed,
  kFaults,
  kCert,
  kKey,
  kThreads,
  kQuiet,
  kHelpOption,
  kVersionOption,
  kPidFile,
  kUrlFile,
  kCapacity,
  kMetricsFile
};

const option kOptions[] = {
    {"host", required_argument, nullptr, kHost},
    {"port", required_argument, nullptr, kPort},
    {"seed", required_argument, nullptr, kSeed},
    {"enable-faults", no_argument, nullptr, kFaults},
    {"tls-cert", required_argument, nullptr, kCert},
    {"tls-key", required_argument, nullptr, kKey},
    {"threads", required_argument, nullptr, kThreads},
    {"quiet", no_argument, nullptr, kQuiet},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"pid-file", required_argument, nullptr, kPidFile},
    {"url-file", required_argument, nullptr, kUrlFile},
    {"capacity", required_argument, nullptr, kCapacity},
    {"metrics-file", required_argument, nullptr, kMetricsFile},
    {nullptr, 0, nullptr, 0},
};

// Accepts a decimal number only if it uses up the whole text and lies within both bounds, which
// are inclusive. With bounds 0 and 65535, "8080" is stored, while "80x" stops at the x and "70000"
// is too large. On failure `out` keeps its former value.
bool ReadNumber(const char* text, int lowest, int highest, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Empty text needs its own test: strtol then leaves `end` at the terminator and returns 0, which
  // would pass as port 0. A number too big for long comes back as the largest or smallest long, so
  // the bounds reject it too.
  if (*text == '\0' || *end != '\0' || value < lowest || value > highest) return false;
  out = static_cast<int>(value);
  return true;
}

// RATE[:QUEUE]: RATE a positive number, QUEUE a whole number (default: RATE, at least 1).
bool ReadCapacity(const std::string& text, Capacity& capacity) {
  const std::size_t colon = text.find(':');
  const std::string rate = text.substr(0, colon);
  char* end = nullptr;
  capacity.rate = std::strtod(rate.c_str(), &end);
  if (rate.empty() || *end != '\0' || !(capacity.rate > 0) || capacity.rate > 1e6) return false;
  if (colon == std::string::npos) {
    capacity.queue = std::max(1, static_cast<int>(capacity.rate));
    return capacity.queue <= kMostThreads - kSpareThreads;
  }
  return ReadNumber(text.c_str() + colon + 1, 0, kMostThreads - kSpareThreads, capacity.queue);
}

// Applies one option; false when its argument is not acceptable.
bool Apply(int option, const char* argument, ServerOptions& options, std::string& message) {
  switch (option) {
    case kHost:
      options.host = argument;
      return true;
    case kPort:
      if (ReadNumber(argument, 0, 65535, options.port)) return true;
      message = "--port needs a number from 0 to 65535";
      return false;
    case kSeed:
      options.seed_path = argument;
      return true;
    case kFaults:
      options.enable_faults = true;
      return true;
    case kCert:
      options.tls_cert = argument;
      return true;
    case kKey:
      options.tls_key = argument;
      return true;
    case kThreads:
      if (ReadNumber(argument, 1, kMostThreads, options.threads)) return true;
      message = "--threads needs a number from 1 to 4096";
      return false;
    case kQuiet:
      options.quiet = true;
      return true;
    case kPidFile:
      options.pid_file = argument;
      if (!options.pid_file.empty()) return true;
      message = "--pid-file needs a file name";
      return false;
    case kCapacity:
      if (ReadCapacity(argument, options.capacity)) return true;
      message = "--capacity needs RATE[:QUEUE]: RATE a number above 0, QUEUE from 0 to " +
                std::to_string(kMostThreads - kSpareThreads);
      return false;
    case kMetricsFile:
      options.metrics_file = argument;
      if (!options.metrics_file.empty()) return true;
      message = "--metrics-file needs a file name";
      return false;
    case kUrlFile:
      options.url_file = argument;
      if (!options.url_file.empty()) return true;
      message = "--url-file needs a file name";
      return false;
  }
  message = "unknown option";
  return false;
}

}  // namespace

OptionsOutcome ParseServerOptions(int argc, char** argv, ServerOptions& options,
                                  std::string& message) {
  opterr = 0;
  optind = 1;
  int option = 0;
  while ((option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    if (option == kHelpOption) {
      message = kUsage;
      return OptionsOutcome::kHelp;
    }
    if (option == kVersionOption) {
      message = "asc-local-server " ASC_LOCAL_SERVER_VERSION "\n";
      return OptionsOutcome::kHelp;
    }
    if (option == '?' || option == ':') {
      message =
          std::string("unknown option or missing argument: ") + argv[optind - 1] + "\n" + kUsage;
      return OptionsOutcome::kBadUse;
    }
    if (!Apply(option, optarg, options, message)) return OptionsOutcome::kBadUse;
  }
  if (optind < argc) {
    message = std::string("unexpected argument: ") + argv[optind];
    return OptionsOutcome::kBadUse;
  }
  if (options.tls_cert.empty() != options.tls_key.empty()) {
    message = "--tls-cert and --tls-key go together";
    return OptionsOutcome::kBadUse;
  }
  // Every queued request holds a request thread while it waits.
  if (options.capacity.rate > 0) {
    options.threads = std::max(options.threads, options.capacity.queue + kSpareThreads);
  }
  return OptionsOutcome::kRun;
}

}  // namespace LocalServer
