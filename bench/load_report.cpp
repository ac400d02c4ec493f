// Turns the result lines of a benchmark run (stdin) into the table of scripts/bench.sh:
// medians over the rounds for every operation, thread count and mode, the
// library/anchor ratios, the memory-growth figures and, from a Google Benchmark JSON
// file, the library's own cost per call against the anchor's p50 at one thread.
//   load_report [--micro micro.json] [--own-cost BENCHMARK_NAME] < results.txt
#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "result_lines.h"

namespace {

using Bench::Median;
using Bench::ResultLine;

const char* const kModes[] = {"library", "anchor", "ceiling"};

struct Figures {
  int rounds = 0;
  double requests = NAN, rps = NAN, p50 = NAN, p99 = NAN, cpu = NAN, rssMiB = NAN;
  double failures = 0;  // summed over the rounds
};

using Key = std::tuple<std::string, int, std::string>;  // op, threads, mode

double MedianOf(const std::vector<const ResultLine*>& lines, const char* name, double scale = 1) {
  std::vector<double> values;
  for (const ResultLine* line : lines) values.push_back(line->Number(name) * scale);
  return Median(values);
}

std::map<Key, Figures> Summarize(const std::vector<ResultLine>& lines) {
  std::map<Key, std::vector<const ResultLine*>> groups;
  for (const ResultLine& line : lines) {
    if (line.kind != "result") continue;
    groups[Key(line.Text("op"), static_cast<int>(line.Number("threads")), line.Text("mode"))]
        .push_back(&line);
  }
  std::map<Key, Figures> figures;
  for (const auto& [key, group] : groups) {
    Figures& f = figures[key];
    f.rounds = static_cast<int>(group.size());
    f.requests = MedianOf(group, "requests");
    f.rps = MedianOf(group, "rps");
    f.p50 = MedianOf(group, "p50_us");
    f.p99 = MedianOf(group, "p99_us");
    f.cpu = MedianOf(group, "cpu_us");
    f.rssMiB = MedianOf(group, "rss_kib", 1.0 / 1024);
    for (const ResultLine* line : group) f.failures += line->Number("failures");
  }
  return figures;
}

std::string Cell(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A ratio with a "!" when it misses its target (at least or at most the bound).
std::string RatioCell(double library, double anchor, double bound, bool atLeast) {
  if (std::isnan(library) || std::isnan(anchor) || anchor == 0) return "-";
  const double ratio = library / anchor;
  const bool met = atLeast ? ratio >= bound : ratio <= bound;
  return Cell(ratio, "%.3f") + (met ? " " : "!");
}

void PrintOperation(const std::string& op, const std::map<Key, Figures>& figures) {
  std::set<int> threads;
  for (const auto& entry : figures) {
    if (std::get<0>(entry.first) == op) threads.insert(std::get<1>(entry.first));
  }
  if (threads.empty()) return;
  std::printf("\n%s\n", op == "token" ? "token request (POST /idp/token)"
                                      : "tenant query (GET /api/account_server/v2/tenants/<id>)");
  std::printf("%5s  %-12s %10s %10s %10s %11s %9s %8s %7s %6s\n", "T", "mode", "req/s", "p50 us",
              "p99 us", "CPU us/req", "RSS MiB", "requests", "rounds", "fails");
  for (int t : threads) {
    for (const char* mode : kModes) {
      const auto found = figures.find(Key(op, t, mode));
      if (found == figures.end()) continue;
      const Figures& f = found->second;
      std::printf("%5d  %-12s %10s %10s %10s %11s %9s %8s %7d %6s\n", t, mode,
                  Cell(f.rps, "%.0f").c_str(), Cell(f.p50, "%.1f").c_str(),
                  Cell(f.p99, "%.1f").c_str(), Cell(f.cpu, "%.2f").c_str(),
                  Cell(f.rssMiB, "%.1f").c_str(), Cell(f.requests, "%.0f").c_str(), f.rounds,
                  Cell(f.failures, "%.0f").c_str());
    }
    const auto library = figures.find(Key(op, t, "library"));
    const auto anchor = figures.find(Key(op, t, "anchor"));
    if (library == figures.end() || anchor == figures.end()) continue;
    const Figures& l = library->second;
    const Figures& a = anchor->second;
    std::printf(
        "%5s  %-12s %10s %10s %10s %11s %9s\n", "", "lib/anchor",
        RatioCell(l.rps, a.rps, 1.0, true).c_str(), RatioCell(l.p50, a.p50, 1.10, false).c_str(),
        RatioCell(l.p99, a.p99, 1.10, false).c_str(), RatioCell(l.cpu, a.cpu, 1.10, false).c_str(),
        Cell(l.rssMiB / a.rssMiB, "%.3f").c_str());
  }
}

void PrintGrowth(const std::vector<ResultLine>& lines) {
  std::map<std::string, std::vector<const ResultLine*>> byMode;
  for (const ResultLine& line : lines) {
    if (line.kind == "growth") byMode[line.Text("mode")].push_back(&line);
  }
  if (byMode.empty()) return;
  std::printf("\nmemory growth (peak resident memory, one process per mode)\n");
  for (const auto& [mode, steps] : byMode) {
    const ResultLine& first = *steps.front();
    std::printf("  %-8s %s, %s threads:", mode.c_str(), first.Text("op").c_str(),
                first.Text("threads").c_str());
    for (const ResultLine* step : steps) {
      std::printf("  after %s calls %s KiB (%s failed);", step->Text("calls").c_str(),
                  step->Text("rss_kib").c_str(), step->Text("failures").c_str());
    }
    const double ratio = steps.back()->Number("rss_kib") / first.Number("rss_kib");
    std::printf("  last/first %s\n", Cell(ratio, "%.4f").c_str());
  }
}

// real_time of the benchmark in nanoseconds: its median when repetitions were run.
double BenchmarkNanos(const Json::Value& root, const std::string& name) {
  double plain = NAN;
  for (const Json::Value& entry : root["benchmarks"]) {
    const std::string run = entry["run_name"].asString();
    if (run != name && entry["name"].asString() != name) continue;
    const std::string unit = entry["time_unit"].asString();
    const double scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1;
    const double nanos = entry["real_time"].asDouble() * scale;
    if (entry["aggregate_name"].asString() == "median") return nanos;
    if (!entry.isMember("aggregate_name") && std::isnan(plain)) plain = nanos;
  }
  return plain;
}

void PrintOwnCost(const std::string& path, const std::string& name,
                  const std::map<Key, Figures>& figures) {
  std::ifstream file(path);
  Json::Value root;
  Json::Reader reader;
  if (!file || !reader.parse(file, root) || !root.isObject()) {
    std::printf("\nown cost: cannot read %s\n", path.c_str());
    return;
  }
  const double nanos = BenchmarkNanos(root, name);
  const auto anchor = figures.find(Key("tenant", 1, "anchor"));
  const double anchorP50 = anchor == figures.end() ? NAN : anchor->second.p50;
  std::printf(
      "\nlibrary's own cost per tenant call (%s, over a libhttp stand-in answering inline): "
      "%s ns = %s%% of the anchor's p50 at T=1 (%s us)\n",
      name.c_str(), Cell(nanos, "%.0f").c_str(), Cell(nanos / 10.0 / anchorP50, "%.2f").c_str(),
      Cell(anchorP50, "%.1f").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string micro;
  std::string ownCost = "BM_TenantQueryInline";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--micro") micro = argv[i + 1];
    if (name == "--own-cost") ownCost = argv[i + 1];
  }
  const std::vector<ResultLine> lines = Bench::ReadResultLines(std::cin);
  const std::map<Key, Figures> figures = Summarize(lines);
  std::printf(
      "medians over rounds; ratios are library/anchor, \"!\" marks a ratio outside "
      "its target\n(throughput >= 1.0; p50, p99, CPU <= 1.10)\n");
  PrintOperation("tenant", figures);
  PrintOperation("token", figures);
  PrintGrowth(lines);
  if (!micro.empty()) PrintOwnCost(micro, ownCost, figures);
  return 0;
}
