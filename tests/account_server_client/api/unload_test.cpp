// Unloading the client library with an instance still set ends libhttp's client.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "account_server/http_settings.h"

namespace {

std::vector<std::string> g_Calls;

void Record(const char* function) { g_Calls.emplace_back(function); }

int Count(const char* function) {
  int count = 0;
  for (const std::string& call : g_Calls) count += call == function ? 1 : 0;
  return count;
}

template <typename T>
T Symbol(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name << ": " << dlerror();
  return reinterpret_cast<T>(symbol);
}

TEST(UnloadTest, UnloadWithInstanceUninitializesOnce) {
  void* library = dlopen(UNLOAD_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Observe = void (*)(void (*)(const char*));
  using Initialize = void (*)(const Http::Client::Settings*);
  const auto observe = Symbol<Observe>(library, "UnloadTest_SetCallObserver");
  const auto initialize = Symbol<Initialize>(library, "AccountServer_Client_Initialize");
  ASSERT_NE(observe, nullptr);
  ASSERT_NE(initialize, nullptr);

  observe(Record);
  const Http::Client::Settings settings;
  initialize(&settings);
  ASSERT_EQ(Count("HTTP_Client_Initialize"), 1);
  EXPECT_EQ(Count("HTTP_Client_Uninitialize"), 0);

  ASSERT_EQ(dlclose(library), 0) << dlerror();
  EXPECT_EQ(dlopen(UNLOAD_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library must really be unloaded";
  EXPECT_EQ(Count("HTTP_Client_Uninitialize"), 1);
}

}  // namespace
