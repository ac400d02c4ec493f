// Prints the paired driver's lines (one per sitting, operation and transport), the
// spread of their ratios over the sittings, and the callgrind instruction ratios.
#include "report_cpu.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "report_cells.h"

namespace Bench {
namespace {

using OpTransport = std::pair<std::string, std::string>;

// The paired blocks' throughput ratio at T = 1: the anchor's wall time per call over
// the library's.
double ThroughputRatio(const ResultLine& line) {
  // With one thread, throughput is the inverse of the wall time per call, which is why the
  // anchor's time is on top. 120 us for the anchor over 100 us for the library gives 1.2, that is,
  // 20 % more calls per second for the library.
  return line.Number("anchor_wall_us") / line.Number("library_wall_us");
}

// PrintPaired appends to both vectors once per paired line, so they keep equal lengths and the
// size of either is the number of sittings.
struct SittingRatios {
  std::vector<double> cpu;
  std::vector<double> rps;
};

// The strings built by Cell, RatioCell and Text are passed as c_str() pointers; any temporaries
// among them live until the end of the whole printf expression, so the call must stay a single
// statement.
void PrintPairedLine(const ResultLine& line, const Target& target, const Target& rpsTarget) {
  std::printf(
      "  %7s  %-7s %-9s %5s x %-5s %10s %10s  %-14s [%s, %s]   %s [%s, %s]   %-14s %s\n",
      line.Text("sitting").c_str(), line.Text("op").c_str(), line.Text("transport").c_str(),
      line.Text("blocks").c_str(), line.Text("block_calls").c_str(),
      Cell(line.Number("library_cpu_us"), "%.2f").c_str(),
      Cell(line.Number("anchor_cpu_us"), "%.2f").c_str(),
      RatioCell(line.Number("ratio"), target).c_str(), Cell(line.Number("ci_low"), "%.3f").c_str(),
      Cell(line.Number("ci_high"), "%.3f").c_str(),
      Cell(line.Number("pair_median"), "%.3f").c_str(),
      Cell(line.Number("pair_p25"), "%.3f").c_str(), Cell(line.Number("pair_p75"), "%.3f").c_str(),
      RatioCell(ThroughputRatio(line), rpsTarget).c_str(), line.Text("failures").c_str());
}

// Min, median (with the target: it carries it) and max of a ratio over the sittings.
std::string SpreadCells(const std::vector<double>& values, const Target& target) {
  // SpreadOf drops NaN values first, so a sitting without a usable ratio does not disturb the
  // others; when none is left, all three cells become dashes.
  const Spread spread = SpreadOf(values);
  char text[96];
  std::snprintf(text, sizeof text, "%6s  %-14s %6s", Cell(spread.min, "%.3f").c_str(),
                RatioCell(spread.median, target).c_str(), Cell(spread.max, "%.3f").c_str());
  return text;
}

void PrintSpread(const std::map<OpTransport, SittingRatios>& ratios, const TargetSet& targets) {
  std::printf(
      "\nspread of the paired ratios over the sittings (separate processes, spread over the "
      "run)\n");
  std::printf("  %-7s %-9s %8s  %-30s  %-30s\n", "op", "transport", "sittings",
              "CPU ratio: min median max", "T=1 rps ratio: min median max");
  // The map's key order sorts the rows by operation and then transport, whatever the order of the
  // input lines.
  for (const auto& [key, sitting] : ratios) {
    // The CPU bound is the same for all rows, while the throughput bound depends on the transport,
    // the second half of the key.
    std::printf("  %-7s %-9s %8zu  %-30s  %-30s\n", key.first.c_str(), key.second.c_str(),
                sitting.cpu.size(), SpreadCells(sitting.cpu, PairedTarget(targets)).c_str(),
                SpreadCells(sitting.rps, AnchorTarget(targets, "rps", key.second)).c_str());
  }
}

}  // namespace

// One pass does two jobs: it prints a row per paired line in input order and collects the ratios
// that PrintSpread summarizes once the pass is over.
void PrintPaired(const std::vector<ResultLine>& lines, const TargetSet& targets) {
  const Target target = PairedTarget(targets);
  std::map<OpTransport, SittingRatios> ratios;
  for (const ResultLine& line : lines) {
    if (line.kind != "paired") continue;
    // The map is still empty only at the first paired line, because each such line adds its entry
    // further down. The heading is therefore printed once, and not at all when there are no paired
    // lines.
    if (ratios.empty()) {
      std::printf(
          "\nCPU per call at T=1, paired driver (one pinned thread, library and anchor in "
          "alternating blocks against one single-worker nginx, thread CPU time; rps ratio: "
          "anchor's wall time per call over the library's)\n");
      std::printf("  %7s  %-7s %-9s %13s %10s %10s  %-14s %-18s %-24s %-14s %s\n", "sitting", "op",
                  "transport", "pairs x calls", "library us", "anchor us", "ratio target",
                  "95% interval", "per-pair median [IQR]", "T=1 rps ratio", "fails");
    }
    const std::string& transport = line.Text("transport");
    PrintPairedLine(line, target, AnchorTarget(targets, "rps", transport));
    // The subscript creates an empty entry for the first sitting of an operation and transport;
    // later sittings append to it.
    SittingRatios& sitting = ratios[{line.Text("op"), transport}];
    sitting.cpu.push_back(line.Number("ratio"));
    sitting.rps.push_back(ThroughputRatio(line));
  }
  if (!ratios.empty()) PrintSpread(ratios, targets);
}

void PrintCallgrind(const std::vector<ResultLine>& lines, const TargetSet& targets) {
  // Holds pointers into the caller's vector, which is neither copied nor changed while they are in
  // use.
  std::map<OpTransport, std::map<std::string, const ResultLine*>> byMode;
  for (const ResultLine& line : lines) {
    // A later line with the same operation, transport and mode replaces the earlier one, so rounds
    // are not averaged here.
    if (line.kind == "callgrind")
      byMode[{line.Text("op"), line.Text("transport")}][line.Text("mode")] = &line;
  }
  if (byMode.empty()) return;
  // An inner map is created only together with its first entry, so after the empty check both
  // begin() calls point at an element. The call counts in the heading are taken from this one line
  // and stand for the whole table.
  const ResultLine& any = *byMode.begin()->second.begin()->second;
  // With calls_high 1100 and calls_low 100 the heading reads "(N=1100 - N=100) / 1000 calls".
  std::printf(
      "\ninstructions per call (callgrind, one thread, single-worker nginx; (N=%s - N=%s) / %s "
      "calls, so that start-up cancels)\n",
      any.Text("calls_high").c_str(), any.Text("calls_low").c_str(),
      Cell(any.Number("calls_high") - any.Number("calls_low"), "%.0f").c_str());
  std::printf("  %-7s %-9s %12s %12s  %-14s %15s %15s\n", "op", "transport", "library Ir",
              "anchor Ir", "ratio target", "library malloc", "anchor malloc");
  for (const auto& [key, modes] : byMode) {
    const auto library = modes.find("library");
    const auto anchor = modes.find("anchor");
    // A ratio needs both clients; an operation and transport with only one of them gets no row.
    if (library == modes.end() || anchor == modes.end()) continue;
    // Library over anchor, so below 1 means that the library executes fewer instructions per call.
    // 9000 over 10000 gives 0.9.
    const double ratio =
        library->second->Number("ir_per_call") / anchor->second->Number("ir_per_call");
    // InstructionTarget sets a bound for "tenant" alone; rows of other operations show the bare
    // ratio.
    std::printf("  %-7s %-9s %12s %12s  %-14s %15s %15s\n", key.first.c_str(), key.second.c_str(),
                Cell(library->second->Number("ir_per_call"), "%.0f").c_str(),
                Cell(anchor->second->Number("ir_per_call"), "%.0f").c_str(),
                RatioCell(ratio, InstructionTarget(targets, key.first)).c_str(),
                Cell(library->second->Number("malloc_per_call"), "%.1f").c_str(),
                Cell(anchor->second->Number("malloc_per_call"), "%.1f").c_str());
  }
}

}  // namespace Bench
