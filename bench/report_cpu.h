// The report's CPU sections: the paired ratio of every sitting with its spread over
// the sittings, and the instructions per call that callgrind counted.
#ifndef BENCH_REPORT_CPU_H
#define BENCH_REPORT_CPU_H

#include <vector>

#include "report_targets.h"
#include "result_lines.h"

namespace Bench {

void PrintPaired(const std::vector<ResultLine>& lines, const TargetSet& targets);
void PrintCallgrind(const std::vector<ResultLine>& lines, const TargetSet& targets);

}  // namespace Bench

#endif  // BENCH_REPORT_CPU_H
