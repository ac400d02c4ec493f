// Writes the plot data: columns T, then for each client in a fixed order (library,
// anchor, curlpp, cpprest, ceiling) rps, its min and max, CPU us per request, its min
// and max; NaN where the run has no such phase, which gnuplot leaves out.
#include "report_plot_data.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

namespace Bench {
namespace {

const char* const kPlotModes[] = {"library", "anchor", "curlpp", "cpprest", "ceiling"};

void WriteSpread(std::ofstream& out, const Spread& spread) {
  out << ' ' << spread.median << ' ' << spread.min << ' ' << spread.max;
}

void WriteFile(const FigureTable& table, const std::string& op, const std::string& transport,
               const std::set<int>& threads, std::ofstream& out) {
  out << "# " << op << " over " << transport << ": T";
  for (const char* mode : kPlotModes) {
    for (const char* figure : {"rps", "rps_min", "rps_max", "cpu_us", "cpu_min", "cpu_max"})
      out << ' ' << mode << '_' << figure;
  }
  out << '\n';
  for (int t : threads) {
    out << t;
    for (const char* mode : kPlotModes) {
      const Figures* f = Find(table, op, transport, t, mode);
      const Figures none;
      WriteSpread(out, f ? f->rps : none.rps);
      WriteSpread(out, f ? f->cpu : none.cpu);
    }
    out << '\n';
  }
}

}  // namespace

bool WritePlotData(const FigureTable& table, const std::string& dir) {
  std::map<std::pair<std::string, std::string>, std::set<int>> threads;
  for (const auto& entry : table)
    threads[{entry.first.op, entry.first.transport}].insert(entry.first.threads);
  for (const auto& [key, counts] : threads) {
    std::ofstream out(dir + "/" + key.first + "-" + key.second + ".dat");
    if (!out) return false;
    WriteFile(table, key.first, key.second, counts, out);
    if (!out) return false;
  }
  return true;
}

}  // namespace Bench
