// Command-line parsing of the fleet agent with getopt_long.
#include "agent_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "retry_modes.h"

namespace Bench {
namespace {

const char kUsage[] =
    "Usage: fleet_agent --url URL (--token T | --client-id ID --client-secret S) [options]\n"
    "\n"
    "One host of an emulated fleet: reads a tenant through the account server client\n"
    "library on a few threads and prints, for every second, one JSON line of what its\n"
    "calls did.\n"
    "\n"
    "  --name NAME             label of the output lines (default: agent)\n"
    "  --url URL               the account server\n"
    "  --tenant ID             the tenant read (default: tenant-1)\n"
    "  --token T               a fixed bearer token\n"
    "  --idp URL               the identity provider (default: --url)\n"
    "  --client-id ID, --client-secret S\n"
    "                          get the token from the identity provider at the start\n"
    "  --token-refresh S       get a new token every S seconds (default: 0, never)\n"
    "  --ca-file FILE          CA bundle for https\n"
    "  --load closed|open      closed (default): each thread calls, waits, pauses to keep\n"
    "                          one call a period; open: calls start on a schedule whether\n"
    "                          or not the last one ended\n"
    "  --threads N             closed: calling threads; open: schedules (default: 2)\n"
    "  --period S              seconds between the calls of a thread (default: 1)\n"
    "  --max-in-flight N       open: calls at once; a call due beyond that is skipped\n"
    "                          (default: 64)\n"
    "  --start-together        every thread's first call at the start; else each one at\n"
    "                          a random offset within the first period\n"
    "  --start-at UNIX_TIME    when the calls begin (default: now)\n"
    "  --duration S            seconds of calls (default: 60)\n"
    "  --seed N                seed of the random offsets (default: 1)\n"
    "  --retry MODE            the retry rule (default: fixed):\n"
    "%s"
    "  --attempts N            exchanges per call, the first included (default: 5)\n"
    "  --pause S               whole seconds between attempts (default: 1)\n"
    "  --request-timeout S     whole-exchange time-out (default: 5)\n"
    "  --connect-timeout S     connect time-out (default: the library's, 10)\n"
    "  --output FILE           where the lines go (default: standard output)\n";

enum Option {
  kName = 1,
  kUrl,
  kTenant,
  kToken,
  kIdp,
  kClientId,
  kClientSecret,
  kTokenRefresh,
  kCaFile,
  kLoad,
  kThreads,
  kPeriod,
  kMaxInFlight,
  kTogether,
  kStartAt,
  kDuration,
  kSeed,
  kRetry,
  kAttempts,
  kPause,
  kRequestTimeout,
  kConnectTimeout,
  kOutput,
  kHelp,
};

const option kOptions[] = {
    {"name", required_argument, nullptr, kName},
    {"url", required_argument, nullptr, kUrl},
    {"tenant", required_argument, nullptr, kTenant},
    {"token", required_argument, nullptr, kToken},
    {"idp", required_argument, nullptr, kIdp},
    {"client-id", required_argument, nullptr, kClientId},
    {"client-secret", required_argument, nullptr, kClientSecret},
    {"token-refresh", required_argument, nullptr, kTokenRefresh},
    {"ca-file", required_argument, nullptr, kCaFile},
    {"load", required_argument, nullptr, kLoad},
    {"threads", required_argument, nullptr, kThreads},
    {"period", required_argument, nullptr, kPeriod},
    {"max-in-flight", required_argument, nullptr, kMaxInFlight},
    {"start-together", no_argument, nullptr, kTogether},
    {"start-at", required_argument, nullptr, kStartAt},
    {"duration", required_argument, nullptr, kDuration},
    {"seed", required_argument, nullptr, kSeed},
    {"retry", required_argument, nullptr, kRetry},
    {"attempts", required_argument, nullptr, kAttempts},
    {"pause", required_argument, nullptr, kPause},
    {"request-timeout", required_argument, nullptr, kRequestTimeout},
    {"connect-timeout", required_argument, nullptr, kConnectTimeout},
    {"output", required_argument, nullptr, kOutput},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

double Number(const char* name, const char* text, double lowest, double highest) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*text == '\0' || *end != '\0' || !(value >= lowest && value <= highest)) {
    throw std::invalid_argument(std::string("--") + name + " needs a number from " +
                                std::to_string(lowest) + " to " + std::to_string(highest));
  }
  return value;
}

int Whole(const char* name, const char* text, int lowest, int highest) {
  const double value = Number(name, text, lowest, highest);
  if (value != static_cast<int>(value)) {
    throw std::invalid_argument(std::string("--") + name + " needs a whole number");
  }
  return static_cast<int>(value);
}

void Apply(int option, const char* argument, AgentOptions& options) {
  switch (option) {
    case kName:
      options.name = argument;
      break;
    case kUrl:
      options.url = argument;
      break;
    case kTenant:
      options.tenant = argument;
      break;
    case kToken:
      options.token = argument;
      break;
    case kIdp:
      options.idp = argument;
      break;
    case kClientId:
      options.client_id = argument;
      break;
    case kClientSecret:
      options.client_secret = argument;
      break;
    case kTokenRefresh:
      options.token_refresh = Number("token-refresh", argument, 0, 86400);
      break;
    case kCaFile:
      options.ca_file = argument;
      break;
    case kLoad:
      if (std::string(argument) != "closed" && std::string(argument) != "open") {
        throw std::invalid_argument("--load is closed or open");
      }
      options.shape = std::string(argument) == "open" ? LoadShape::kOpen : LoadShape::kClosed;
      break;
    case kThreads:
      options.threads = Whole("threads", argument, 1, 1024);
      break;
    case kPeriod:
      options.period = Number("period", argument, 0.001, 3600);
      break;
    case kMaxInFlight:
      options.max_in_flight = Whole("max-in-flight", argument, 1, 4096);
      break;
    case kTogether:
      options.together = true;
      break;
    case kStartAt:
      options.start_at = Number("start-at", argument, 0, 1e11);
      break;
    case kDuration:
      options.duration = Number("duration", argument, 0, 86400);
      break;
    case kSeed:
      options.seed = static_cast<uint64_t>(Number("seed", argument, 0, 1e15));
      break;
    case kRetry:
      if (!IsRetryMode(argument))
        throw std::invalid_argument("unknown --retry " + std::string(argument));
      options.retry = argument;
      break;
    case kAttempts:
      options.attempts = Whole("attempts", argument, 1, 100);
      break;
    case kPause:
      options.pause = Whole("pause", argument, 0, 3600);
      break;
    case kRequestTimeout:
      options.request_timeout = Whole("request-timeout", argument, 1, 3600);
      break;
    case kConnectTimeout:
      options.connect_timeout = Whole("connect-timeout", argument, 0, 3600);
      break;
    case kOutput:
      options.output = argument;
      break;
    default:
      throw std::invalid_argument("unknown option");
  }
}

}  // namespace

bool ParseAgentOptions(int argc, char** argv, AgentOptions& options) {
  opterr = 0;
  int option = 0;
  while ((option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    if (option == kHelp) {
      std::printf(kUsage, RetryModeUsage().c_str());
      return false;
    }
    if (option == '?' || option == ':') {
      throw std::invalid_argument(std::string("unknown option or missing argument: ") +
                                  argv[optind - 1]);
    }
    Apply(option, optarg, options);
  }
  if (optind < argc)
    throw std::invalid_argument(std::string("unexpected argument: ") + argv[optind]);
  if (options.url.empty()) throw std::invalid_argument("--url is needed");
  if (options.token.empty() == options.client_id.empty()) {
    throw std::invalid_argument("give either --token or --client-id and --client-secret");
  }
  if (options.idp.empty()) options.idp = options.url;
  return true;
}

}  // namespace Bench
