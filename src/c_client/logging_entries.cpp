// The look-up: dlsym on the account server library's handle searches its
// dependencies, where its own liblogging is.
#include "logging_entries.h"

#include <dlfcn.h>

#include "account_server/client.h"

namespace AscC {
namespace {

template <typename Function>
void Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
}

// The library this one is written against, as a handle (it is loaded: we need it).
void* AccountServerLibrary() {
  Dl_info info{};
  void* const anyFunction = reinterpret_cast<void*>(&AccountServer_Client_Initialize);
  if (dladdr(anyFunction, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace

const LoggingEntries& Logging() {
  static const LoggingEntries entries = [] {
    LoggingEntries found;
    // The handle is kept: that library stays as long as this one.
    if (void* library = AccountServerLibrary()) {
      Find(library, "Logging_SetSink", found.setSink);
      Find(library, "Logging_SetLevel", found.setLevel);
      Find(library, "Logging_SetDefaultLevel", found.setDefaultLevel);
      Find(library, "Logging_GetLevel", found.getLevel);
    }
    return found.Complete() ? found : LoggingEntries{};
  }();
  return entries;
}

}  // namespace AscC
