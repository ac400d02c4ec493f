// Turns the result lines of a benchmark run on one libcurl (stdin) into the table of
// scripts/bench.sh: the paired CPU ratio of every sitting with its spread, the
// callgrind instruction ratios; for every operation, transport and thread count the
// medians over the rounds (with their spread) of every client and the ratios
// library/anchor, library/curlpp and library/cpprestsdk, each next to the target for
// that libcurl; the memory-growth figures and, from a Google Benchmark JSON file, the
// library's own cost per call against the anchor's p50 at one thread. With
// --plot-dir it also writes the load phases' medians as gnuplot data.
//   load_report [--libcurl VERSION] [--micro micro.json] [--own-cost BENCHMARK_NAME]
//               [--plot-dir DIR] < results.txt
#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "report_cells.h"
#include "report_cpu.h"
#include "report_figures.h"
#include "report_plot_data.h"
#include "report_targets.h"
#include "result_lines.h"

namespace {

using Bench::Cell;
using Bench::Figures;
using Bench::FigureTable;
using Bench::RatioCell;
using Bench::ResultLine;
using Bench::SpreadCell;
using Bench::Target;
using Bench::TargetSet;

// The order here is the row order inside each thread count's block. A mode missing from this list
// gets no client row, even when the table holds figures for it. "ceiling" gets a client row but no
// ratio row, since PrintRatios does not look it up.
const char* const kModes[] = {"library", "anchor", "curlpp", "cpprest", "ceiling"};
const char* const kOps[] = {"tenant", "token"};
const char* const kTransports[] = {"http", "https"};

// The column widths repeat those of the heading in PrintPhases and of PrintRatioRow, so a change
// to one has to be made in all three. Figures go through the cell helpers first, which is why the
// row formats strings rather than numbers.
void PrintClientRow(int threads, const char* mode, const Figures& f) {
  std::printf("%5d  %-12s %16s %16s %16s %16s %8s %9s %6d %6s\n", threads, mode,
              SpreadCell(f.rps, "%.0f").c_str(), SpreadCell(f.p50, "%.1f").c_str(),
              SpreadCell(f.p99, "%.1f").c_str(), SpreadCell(f.cpu, "%.2f").c_str(),
              Cell(f.rssMiB.median, "%.1f").c_str(), Cell(f.requests.median, "%.0f").c_str(),
              f.rounds, Cell(f.failures, "%.0f").c_str());
}

using TargetOf = std::function<Target(const std::string& figure)>;

// Divides the library's median by the other client's, so it is a ratio of medians and not a median
// of per-round ratios. With 9000 req/s against 10000 the throughput cell holds 0.9, which is worse
// for the library, while 0.9 for p50, p99 or CPU is better. Resident memory has no target and is
// therefore a plain cell.
void PrintRatioRow(const char* label, const Figures& l, const Figures& other,
                   const TargetOf& target) {
  std::printf("%5s  %-12s %16s %16s %16s %16s %8s\n", "", label,
              RatioCell(l.rps.median / other.rps.median, target("rps")).c_str(),
              RatioCell(l.p50.median / other.p50.median, target("p50")).c_str(),
              RatioCell(l.p99.median / other.p99.median, target("p99")).c_str(),
              RatioCell(l.cpu.median / other.cpu.median, target("cpu")).c_str(),
              Cell(l.rssMiB.median / other.rssMiB.median, "%.3f").c_str());
}

void PrintRatios(const FigureTable& table, const TargetSet& targets, const std::string& op,
                 const std::string& transport, int t) {
  // The library is the numerator of every ratio, so without its figures at this thread count there
  // is nothing to compare. Each of the other clients is optional and just loses its own row.
  const Figures* library = Bench::Find(table, op, transport, t, "library");
  if (library == nullptr) return;
  if (const Figures* anchor = Bench::Find(table, op, transport, t, "anchor")) {
    // What a target depends on differs by client: the transport for the anchor, the thread count
    // for cpprest, the figure alone for curlpp. The lambdas hide that from PrintRatioRow. They
    // capture by reference, which is fine because they are called only before PrintRatioRow
    // returns.
    PrintRatioRow("lib/anchor", *library, *anchor, [&](const std::string& figure) {
      return Bench::AnchorTarget(targets, figure, transport);
    });
  }
  if (const Figures* curlpp = Bench::Find(table, op, transport, t, "curlpp")) {
    PrintRatioRow("lib/curlpp", *library, *curlpp,
                  [&](const std::string& figure) { return Bench::CurlppTarget(targets, figure); });
  }
  if (const Figures* cpprest = Bench::Find(table, op, transport, t, "cpprest")) {
    PrintRatioRow("lib/cpprest", *library, *cpprest, [&](const std::string& figure) {
      return Bench::CpprestTarget(targets, figure, t);
    });
  }
}

void PrintPhases(const FigureTable& table, const TargetSet& targets, const std::string& op,
                 const std::string& transport) {
  // The thread counts come from the results themselves, whichever client ran them. The set removes
  // duplicates and sorts them, so runs at 8, 1 and 8 threads give blocks for 1 and then 8.
  std::set<int> threads;
  for (const auto& entry : table) {
    if (entry.first.op == op && entry.first.transport == transport) {
      threads.insert(entry.first.threads);
    }
  }
  // A combination with no results leaves no empty heading behind.
  if (threads.empty()) return;
  std::printf("\n%s over %s\n",
              op == "token" ? "token request (POST /idp/token)"
                            : "tenant query (GET /api/account_server/v2/tenants/<id>)",
              transport == "https" ? "HTTPS" : "plain HTTP");
  std::printf("%5s  %-12s %16s %16s %16s %16s %8s %9s %6s %6s\n", "T", "client", "req/s", "p50 us",
              "p99 us", "CPU us/req", "RSS MiB", "requests", "rounds", "fails");
  for (int t : threads) {
    for (const char* mode : kModes) {
      if (const Figures* f = Bench::Find(table, op, transport, t, mode))
        PrintClientRow(t, mode, *f);
    }
    PrintRatios(table, targets, op, transport, t);
  }
}

void PrintGrowth(const std::vector<ResultLine>& lines) {
  // Holds pointers into lines, which must stay unchanged while this map is in use. Modes come out
  // in alphabetical order, but the steps of one mode keep their input order, and the last/first
  // ratio relies on that.
  std::map<std::string, std::vector<const ResultLine*>> byMode;
  for (const ResultLine& line : lines) {
    if (line.kind == "growth") byMode[line.Text("mode")].push_back(&line);
  }
  if (byMode.empty()) return;
  std::printf("\nmemory growth (peak resident memory, one process per mode)\n");
  for (const auto& [mode, steps] : byMode) {
    // A mode enters the map only together with its first line, so front() and back() are valid.
    // The operation and thread count of that first line label the whole row.
    const ResultLine& first = *steps.front();
    std::printf("  %-8s %s, %s threads:", mode.c_str(), first.Text("op").c_str(),
                first.Text("threads").c_str());
    for (const ResultLine* step : steps) {
      std::printf("  after %s calls %s KiB (%s failed);", step->Text("calls").c_str(),
                  step->Text("rss_kib").c_str(), step->Text("failures").c_str());
    }
    // Growth from 20000 KiB to 21000 KiB gives 1.05. A mode with a single step compares the line
    // with itself.
    const double ratio = steps.back()->Number("rss_kib") / first.Number("rss_kib");
    std::printf("  last/first %s\n",
                RatioCell(ratio, Target{true, false, Bench::kGrowthTarget}).c_str());
  }
}

// real_time of the benchmark in nanoseconds: its median when repetitions were run.
double BenchmarkNanos(const Json::Value& root, const std::string& name) {
  // NaN stands for "not found" and is what the caller gets when no entry matches.
  double plain = NAN;
  for (const Json::Value& entry : root["benchmarks"]) {
    const std::string run = entry["run_name"].asString();
    // With repetitions, an aggregate's name carries a suffix such as "_median" while its run_name
    // does not, so matching either one finds plain and aggregate entries alike.
    if (run != name && entry["name"].asString() != name) continue;
    const std::string unit = entry["time_unit"].asString();
    // Scales to nanoseconds, so 1.5 us becomes 1500. Any unit not listed is taken as nanoseconds.
    const double scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1;
    const double nanos = entry["real_time"].asDouble() * scale;
    if (entry["aggregate_name"].asString() == "median") return nanos;
    // Keeps the first plain run only as a fallback: the loop goes on, because a median entry may
    // still follow and takes precedence. Other aggregates, such as the mean, are passed over.
    if (!entry.isMember("aggregate_name") && std::isnan(plain)) plain = nanos;
  }
  return plain;
}

void PrintOwnCost(const std::string& path, const std::string& name, const FigureTable& table) {
  std::ifstream file(path);
  Json::Value root;
  Json::Reader reader;
  // The object check comes before the member lookup in BenchmarkNanos, which jsoncpp does not
  // allow on an array or a plain value.
  if (!file || !reader.parse(file, root) || !root.isObject()) {
    std::printf("\nown cost: cannot read %s\n", path.c_str());
    return;
  }
  const double nanos = BenchmarkNanos(root, name);
  const Figures* anchor = Bench::Find(table, "tenant", "http", 1, "anchor");
  const double anchorP50 = anchor == nullptr ? NAN : anchor->p50.median;
  // Nanoseconds over microseconds, as a percentage: nanos / (p50 * 1000) * 100 shortens to nanos /
  // 10 / p50. For example, 2500 ns against a p50 of 100 us is 2.5%.
  const double percent = nanos / 10.0 / anchorP50;
  // If either input is missing, percent is NaN and the line is marked "!" like a missed target.
  const bool met = !std::isnan(percent) && percent <= Bench::kOwnCostPercentTarget;
  std::printf(
      "\nlibrary's own cost per tenant call (%s, over a libhttp stand-in answering inline): "
      "%s ns = %s%% of the anchor's p50 at T=1 over plain HTTP (%s us); target <=%.0f%%%s\n",
      name.c_str(), Cell(nanos, "%.0f").c_str(), Cell(percent, "%.2f").c_str(),
      Cell(anchorP50, "%.1f").c_str(), Bench::kOwnCostPercentTarget, met ? "" : " !");
}

struct ReportOptions {
  std::string libcurl = "unknown";
  std::string micro;
  // Has to match the name of a benchmark in the JSON file; this default is the one registered in
  // bench/micro_operation.cpp.
  std::string ownCost = "BM_TenantQueryInline";
  std::string plotDir;
};

ReportOptions ParseOptions(int argc, char** argv) {
  ReportOptions options;
  // Arguments are read as name and value pairs. A last name without a value is not read, an
  // unknown name is skipped with its value, and a repeated option keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--libcurl") options.libcurl = argv[i + 1];
    if (name == "--micro") options.micro = argv[i + 1];
    if (name == "--own-cost") options.ownCost = argv[i + 1];
    if (name == "--plot-dir") options.plotDir = argv[i + 1];
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const ReportOptions options = ParseOptions(argc, argv);
  const TargetSet& targets = Bench::TargetsFor(options.libcurl);
  const std::vector<ResultLine> lines = Bench::ReadResultLines(std::cin);
  const FigureTable table = Bench::SummarizePhases(lines);
  std::printf(
      "libcurl %s: the targets for %s.\n"
      "Medians over the rounds, \"±h%%\" half the min-max range of the rounds as a share of the\n"
      "median. Ratios are library/other (throughput: library's req/s over the other's), each\n"
      "followed by its target where there is one; \"!\" marks a ratio outside its target.\n"
      "Targets are for reference: no test judges them.\n",
      options.libcurl.c_str(), targets.name);
  Bench::PrintPaired(lines, targets);
  Bench::PrintCallgrind(lines, targets);
  for (const char* transport : kTransports) {
    for (const char* op : kOps) PrintPhases(table, targets, op, transport);
  }
  PrintGrowth(lines);
  if (!options.micro.empty()) PrintOwnCost(options.micro, options.ownCost, table);
  // Runs after the whole report has been printed, so a failure here costs only the plot files and
  // the exit status.
  if (!options.plotDir.empty() && !Bench::WritePlotData(table, options.plotDir)) {
    std::fprintf(stderr, "load_report: cannot write the plot data in %s\n",
                 options.plotDir.c_str());
    return 1;
  }
  return 0;
}
