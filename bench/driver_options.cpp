// Parses the load driver's command line: --name value pairs.
#include "driver_options.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Bench {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file and DriverMain could not link to it.
const char* const kDriverUsage =
    "usage: DRIVER --mode MODE --url http[s]://127.0.0.1:PORT [--ca-file PEM]\n"
    "              [--op tenant|token] [--threads T] [--calls N] [--seconds S]\n"
    "              [--warmup W] [--round R] [--growth N1,N2,...]\n"
    "  MODE: library or anchor (load_driver), curlpp (curlpp_driver), cpprest\n"
    "  (cpprest_driver). --ca-file: the certificate to trust for https.\n"
    "  Runs N calls shared by T threads (at most S seconds) and prints one result line.\n"
    "  --growth runs the calls in one process up to each cumulative count N1, N2, ...\n"
    "  without timing each call, and prints the peak resident memory after each.\n";

namespace {

uint64_t ParseCount(const std::string& name, const std::string& text) {
  size_t used = 0;
  const unsigned long long value = std::stoull(text, &used);
  // stoull stops at the first character that is not a digit: "12x" gives 12 with `used` at 2 of 3,
  // and is refused here. Text with no leading number makes stoull itself throw.
  if (used != text.size()) throw std::invalid_argument("bad number for " + name + ": " + text);
  return value;
}

std::vector<uint64_t> ParseCheckpoints(const std::string& text) {
  std::vector<uint64_t> counts;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) counts.push_back(ParseCount("--growth", item));
  // RunGrowth subtracts the calls already done from each checkpoint in unsigned arithmetic, so a
  // falling list such as 300,200 would wrap to a huge count. In a sorted list, a first count above
  // zero means that all are. An empty value yields no items and is refused too.
  if (counts.empty() || !std::is_sorted(counts.begin(), counts.end()) || counts.front() == 0) {
    throw std::invalid_argument("--growth needs rising counts, such as 100000,1000000");
  }
  return counts;
}

// Stores one pair in the options. A repeated option overwrites the earlier value, so the last one
// wins.
void Apply(DriverOptions& options, const std::string& name, const std::string& value) {
  if (name == "--mode") {
    options.mode = value;  // the executable's factory knows its modes
  } else if (name == "--op") {
    if (value != "tenant" && value != "token") throw std::invalid_argument("bad --op");
    // The name is kept for the printed lines and the enum selects the request, so both are set
    // together.
    options.operationName = value;
    options.operation = value == "token" ? Operation::kToken : Operation::kTenant;
  } else if (name == "--url") {
    options.target.baseUrl = value;
  } else if (name == "--ca-file") {
    options.target.caFile = value;
  } else if (name == "--threads") {
    // Zero is raised to one thread.
    options.phase.threads = static_cast<int>(std::max<uint64_t>(1, ParseCount(name, value)));
  } else if (name == "--calls") {
    options.phase.calls = ParseCount(name, value);
  } else if (name == "--seconds") {
    options.phase.maxSeconds = std::stod(value);
  } else if (name == "--warmup") {
    options.phase.warmupCallsPerThread = static_cast<int>(ParseCount(name, value));
  } else if (name == "--round") {
    options.round = static_cast<int>(ParseCount(name, value));
  } else if (name == "--growth") {
    options.checkpoints = ParseCheckpoints(value);
  } else {
    throw std::invalid_argument("unknown option " + name);
  }
}

}  // namespace

DriverOptions ParseDriverOptions(int argc, char** argv) {
  DriverOptions options;
  // Starts after the program name and takes two arguments at a time, so a value is never read as
  // an option name, even if it begins with dashes.
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) throw std::invalid_argument(std::string("no value for ") + argv[i]);
    Apply(options, argv[i], argv[i + 1]);
  }
  // Checked after the loop because the options may come in any order. Everything else has a
  // default or may stay empty.
  if (options.mode.empty() || options.target.baseUrl.empty()) {
    throw std::invalid_argument("--mode and --url are needed");
  }
  return options;
}

}  // namespace Bench
