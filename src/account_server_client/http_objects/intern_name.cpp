// The interned name table: an ordered set of private copies behind a recursive
// mutex, freed when the library is unloaded.
#include "http_objects/intern_name.h"

#include <set>
#include <string>

#include "posix/mutex_unix.h"

namespace AccountServer {
namespace {

struct InternTable {
  Common::RecursiveMutex mutex;
  // Set nodes never move, so the texts of their strings stay where they are.
  std::set<std::string> names;
};

InternTable& Table() {
  static InternTable table;
  return table;
}

}  // namespace

const char* InternName(const char* text) {
  InternTable& table = Table();
  Common::RecursiveLock lock(table.mutex);
  return table.names.insert(text).first->c_str();
}

}  // namespace AccountServer
