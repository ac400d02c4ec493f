// The load driver of the library and of the hand-written libcurl anchor.
#include "driver_main.h"

int main(int argc, char** argv) {
  return Bench::DriverMain(
      argc, argv, "load_driver",
      [](const std::string& mode, const Bench::LoadTarget& target, Bench::Operation operation) {
        std::unique_ptr<Bench::LoadMode> made;
        if (mode == "library") made = Bench::MakeLibraryMode(target, operation);
        if (mode == "anchor") made = Bench::MakeAnchorMode(target, operation);
        return made;
      });
}
