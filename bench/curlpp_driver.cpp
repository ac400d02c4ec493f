// The load driver of the curlpp peer: its own executable, so that only its own
// libraries are loaded in the process whose CPU time and memory are measured.
#include "driver_main.h"

int main(int argc, char** argv) {
  return Bench::DriverMain(
      argc, argv, "curlpp_driver",
      [](const std::string& mode, const Bench::LoadTarget& target, Bench::Operation operation) {
        return mode == "curlpp" ? Bench::MakeCurlppMode(target, operation) : nullptr;
      });
}
