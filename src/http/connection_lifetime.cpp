// The maximum connection age's override and the per-context jitter.
#include "connection_lifetime.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>

#include "connection_defaults.h"

namespace Http {
namespace Library {
namespace ConnectionLifetime {
namespace {

namespace Defaults = ConnectionDefaults;

std::atomic<long> g_maxAgeSeconds{Defaults::kMaxAgeSeconds};

// Contexts are made from many threads, rarely: one locked engine is enough.
std::mutex g_engineMutex;
std::mt19937_64 g_engine;
pid_t g_seededFor = 0;

long ParseSeconds(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < Defaults::kMaxAgeOverrideMin ||
      value > Defaults::kMaxAgeOverrideMax) {
    return 0;
  }
  return value;
}

}  // namespace

void ReadOverride() {
  const long seconds = ParseSeconds(std::getenv(Defaults::kMaxAgeVariable));
  g_maxAgeSeconds = seconds != 0 ? seconds : Defaults::kMaxAgeSeconds;
}

long MaxAgeSeconds() { return g_maxAgeSeconds; }

long Draw(long maxAgeSeconds) {
  const long maxAgeMs = maxAgeSeconds * 1000;
  std::uniform_int_distribution<long> jitterMs(0, maxAgeMs * Defaults::kMaxAgeJitterPercent / 100);
  long drawn;
  {
    std::lock_guard<std::mutex> lock(g_engineMutex);
    if (g_seededFor != getpid()) {
      std::random_device entropy;
      std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
      g_engine.seed(seed);
      g_seededFor = getpid();
    }
    drawn = jitterMs(g_engine);
  }
  const long lifetime = (maxAgeMs - drawn) / 1000;
  return lifetime > 0 ? lifetime : 1;
}

void PrepareFork() { g_engineMutex.lock(); }

void AfterForkInParent() { g_engineMutex.unlock(); }

// The engine is seeded again by the child's first draw (g_seededFor).
void AfterForkInChild() { g_engineMutex.unlock(); }

}  // namespace ConnectionLifetime
}  // namespace Library
}  // namespace Http
