// The load driver of the cpprestsdk peer: its own executable, so that only its own
// libraries (and its thread pool) are in the process whose CPU time and memory are
// measured.
#include "driver_main.h"

int main(int argc, char** argv) {
  return Bench::DriverMain(
      argc, argv, "cpprest_driver",
      [](const std::string& mode, const Bench::LoadTarget& target, Bench::Operation operation) {
        return mode == "cpprest" ? Bench::MakeCpprestMode(target, operation) : nullptr;
      });
}
