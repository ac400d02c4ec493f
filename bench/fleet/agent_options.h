// The fleet agent's command line.
#ifndef BENCH_FLEET_AGENT_OPTIONS_H
#define BENCH_FLEET_AGENT_OPTIONS_H

#include <cstdint>
#include <string>

namespace Bench {

enum class LoadShape {
  kClosed,  // each thread calls, waits for the call, then pauses to keep one call a period
  kOpen,    // calls start on a schedule whether or not the last one ended
};

struct AgentOptions {
  std::string name = "agent";  // labels the output lines
  std::string url;             // the account server
  std::string tenant = "tenant-1";
  std::string token;  // a fixed bearer token; else one from the identity provider
  std::string idp;    // the identity provider (default: url)
  std::string client_id;
  std::string client_secret;
  double token_refresh = 0;  // seconds between new tokens; 0: one token for the whole run
  std::string ca_file;

  LoadShape shape = LoadShape::kClosed;
  int threads = 2;         // closed: calling threads; open: schedules
  double period = 1;       // seconds between the calls of one thread or schedule
  int max_in_flight = 64;  // open: calls at once; a call due beyond that is skipped
  bool together = false;   // every thread starts at start_at; else spread over one period
  double start_at = 0;     // Unix time of the start; 0: now
  double duration = 60;    // seconds of calls from the start
  uint64_t seed = 1;       // the spread start's random offsets

  std::string retry = "fixed";
  int attempts = 5;
  int pause = 1;  // seconds between attempts
  int request_timeout = 5;
  int connect_timeout = 0;  // 0: the library's default

  std::string output = "-";  // "-": standard output
};

// Throws std::invalid_argument with a readable message for a bad command line; false for
// --help (the usage is printed).
bool ParseAgentOptions(int argc, char** argv, AgentOptions& options);

}  // namespace Bench

#endif  // BENCH_FLEET_AGENT_OPTIONS_H
