// The body of every load driver executable: reads the command line, makes the mode
// it names through the executable's factory, runs one phase (or the memory-growth
// steps) and prints the result lines for the report (see scripts/bench.sh).
#ifndef BENCH_DRIVER_MAIN_H
#define BENCH_DRIVER_MAIN_H

#include <functional>
#include <memory>
#include <string>

#include "load_mode.h"

namespace Bench {

// Makes the named mode, or returns nullptr when this executable does not have it.
using ModeFactory = std::function<std::unique_ptr<LoadMode>(
    const std::string& mode, const LoadTarget& target, Operation operation)>;

int DriverMain(int argc, char** argv, const char* program, const ModeFactory& factory);

}  // namespace Bench

#endif  // BENCH_DRIVER_MAIN_H
