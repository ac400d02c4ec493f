// The paired driver: one process, one thread, the library and the anchor called in
// alternating blocks of the same size against the same server, the thread's CPU time
// read around every block. Drift of the machine (frequency, neighbours, the server's
// state) then touches both clients alike, and the ratio of their CPU per call comes
// with a bootstrap interval over the block pairs. Prints one "paired" result line,
// which names the libcurl the process loaded and the sitting it is one of.
//   paired_driver --url http[s]://127.0.0.1:PORT [--ca-file PEM] [--op tenant|token]
//                 [--blocks N] [--block-calls C] [--warmup-blocks W] [--sitting S]
#include <curl/curl.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "load_mode.h"
#include "paired_stats.h"
#include "process_usage.h"

namespace Bench {
namespace {

struct PairedOptions {
  LoadTarget target;
  Operation operation = Operation::kTenant;
  std::string operationName = "tenant";
  int blocks = 200;
  int blockCalls = 100;
  int warmupBlocks = 5;
  int sitting = 1;  // the script's count of runs of the same pairs, echoed
};

int PositiveNumber(const std::string& name, const std::string& text) {
  const int value = std::stoi(text);
  if (value <= 0) throw std::invalid_argument(name + " needs a positive number");
  return value;
}

PairedOptions ParseOptions(int argc, char** argv) {
  PairedOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--url") {
      options.target.baseUrl = value;
    } else if (name == "--ca-file") {
      options.target.caFile = value;
    } else if (name == "--op" && (value == "tenant" || value == "token")) {
      options.operationName = value;
      options.operation = value == "token" ? Operation::kToken : Operation::kTenant;
    } else if (name == "--blocks") {
      options.blocks = PositiveNumber(name, value);
    } else if (name == "--block-calls") {
      options.blockCalls = PositiveNumber(name, value);
    } else if (name == "--warmup-blocks") {
      options.warmupBlocks = std::stoi(value);
    } else if (name == "--sitting") {
      options.sitting = PositiveNumber(name, value);
    } else {
      throw std::invalid_argument("bad option " + name + " " + value);
    }
  }
  if (argc % 2 == 0 || options.target.baseUrl.empty()) throw std::invalid_argument("--url needed");
  return options;
}

// CPU seconds per call of one block: of this thread, of the whole process, and the
// steady-clock seconds per call.
struct BlockFigures {
  double threadCpu = 0;
  double processCpu = 0;
  double wall = 0;
  int failures = 0;
};

BlockFigures RunBlock(LoadCaller& caller, int calls) {
  BlockFigures figures;
  const auto wallBefore = std::chrono::steady_clock::now();
  const double processBefore = ProcessClockCpuSeconds();
  const double threadBefore = ThreadCpuSeconds();
  for (int i = 0; i < calls; ++i) figures.failures += caller.Call() ? 0 : 1;
  figures.threadCpu = (ThreadCpuSeconds() - threadBefore) / calls;
  figures.processCpu = (ProcessClockCpuSeconds() - processBefore) / calls;
  figures.wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count() / calls;
  return figures;
}

struct PairedSamples {
  std::vector<BlockPair> thread;
  std::vector<BlockPair> process;
  double libraryWall = 0;  // summed seconds per call over the blocks
  double anchorWall = 0;
  int failures = 0;
};

void AddPair(PairedSamples& samples, const BlockFigures& library, const BlockFigures& anchor) {
  samples.thread.push_back({library.threadCpu, anchor.threadCpu});
  samples.process.push_back({library.processCpu, anchor.processCpu});
  samples.libraryWall += library.wall;
  samples.anchorWall += anchor.wall;
  samples.failures += library.failures + anchor.failures;
}

// Even pairs run the library's block first, odd pairs the anchor's, so that neither
// always follows the other (the cache holds what the block before left).
PairedSamples RunPairs(LoadCaller& library, LoadCaller& anchor, const PairedOptions& options) {
  for (int i = 0; i < options.warmupBlocks; ++i) {
    RunBlock(library, options.blockCalls);
    RunBlock(anchor, options.blockCalls);
  }
  PairedSamples samples;
  for (int pair = 0; pair < options.blocks; ++pair) {
    BlockFigures first;
    BlockFigures second;
    if (pair % 2 == 0) {
      first = RunBlock(library, options.blockCalls);
      second = RunBlock(anchor, options.blockCalls);
      AddPair(samples, first, second);
    } else {
      first = RunBlock(anchor, options.blockCalls);
      second = RunBlock(library, options.blockCalls);
      AddPair(samples, second, first);
    }
  }
  return samples;
}

double MeanMicros(const std::vector<BlockPair>& pairs, bool library) {
  double sum = 0;
  for (const BlockPair& pair : pairs) sum += library ? pair.library : pair.anchor;
  return pairs.empty() ? 0 : sum * 1e6 / static_cast<double>(pairs.size());
}

int AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void PrintLine(const PairedOptions& options, const PairedSamples& samples) {
  const RatioEstimate thread = EstimateRatio(samples.thread);
  const RatioEstimate process = EstimateRatio(samples.process);
  const double blocks = static_cast<double>(samples.thread.size());
  std::printf(
      "paired libcurl=%s sitting=%d op=%s transport=%s blocks=%d block_calls=%d failures=%d "
      "allowed_cpus=%d cpu=%d "
      "library_cpu_us=%.3f anchor_cpu_us=%.3f ratio=%.4f ci_low=%.4f ci_high=%.4f "
      "pair_median=%.4f pair_p25=%.4f pair_p75=%.4f library_process_cpu_us=%.3f "
      "anchor_process_cpu_us=%.3f process_ratio=%.4f process_ci_low=%.4f process_ci_high=%.4f "
      "library_wall_us=%.3f anchor_wall_us=%.3f\n",
      curl_version_info(CURLVERSION_NOW)->version, options.sitting, options.operationName.c_str(),
      TransportOf(options.target), options.blocks, options.blockCalls, samples.failures,
      AllowedCpus(), sched_getcpu(), MeanMicros(samples.thread, true),
      MeanMicros(samples.thread, false), thread.ratio, thread.low, thread.high, thread.pairMedian,
      thread.pairP25, thread.pairP75, MeanMicros(samples.process, true),
      MeanMicros(samples.process, false), process.ratio, process.low, process.high,
      samples.libraryWall * 1e6 / blocks, samples.anchorWall * 1e6 / blocks);
}

int Run(const PairedOptions& options) {
  // The library first: its Initialize sets libcurl up before the anchor's
  // curl_global_init, and both stay until the end of the run.
  std::unique_ptr<LoadMode> libraryMode = MakeLibraryMode(options.target, options.operation);
  std::unique_ptr<LoadMode> anchorMode = MakeAnchorMode(options.target, options.operation);
  std::unique_ptr<LoadCaller> library = libraryMode->MakeCaller();
  std::unique_ptr<LoadCaller> anchor = anchorMode->MakeCaller();
  PrintLine(options, RunPairs(*library, *anchor, options));
  return 0;
}

}  // namespace
}  // namespace Bench

int main(int argc, char** argv) {
  Bench::PairedOptions options;
  try {
    options = Bench::ParseOptions(argc, argv);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "paired_driver: %s\n", problem.what());
    return 2;
  }
  try {
    return Bench::Run(options);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "paired_driver: %s\n", problem.what());
    return 1;
  }
}
