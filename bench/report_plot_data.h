// The load phases' medians as gnuplot data: one file per operation and transport,
// a row per thread count, for each client its throughput and CPU per call with the
// range of the rounds.
#ifndef BENCH_REPORT_PLOT_DATA_H
#define BENCH_REPORT_PLOT_DATA_H

#include <string>

#include "report_figures.h"

namespace Bench {

// Writes DIR/<op>-<transport>.dat for every pair the table has; false when a file
// cannot be written.
bool WritePlotData(const FigureTable& table, const std::string& dir);

}  // namespace Bench

#endif  // BENCH_REPORT_PLOT_DATA_H
