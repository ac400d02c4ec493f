// The maximum connection age: its override from the environment, and the
// per-context jitter that keeps a fleet from reconnecting at one moment.
#include "connection_lifetime.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "connection_defaults.h"
#include "support/forked_child.h"

namespace HttpTest {
namespace {

namespace ConnectionLifetime = Http::Library::ConnectionLifetime;
namespace Defaults = Http::Library::ConnectionDefaults;

std::string Draws(int count) {
  std::string drawn;
  for (int i = 0; i < count; ++i) drawn += std::to_string(ConnectionLifetime::Draw(120)) + " ";
  return drawn;
}

TEST(ConnectionLifetimeTest, TheOverrideTakesWholeSecondsInItsRangeOnly) {
  struct Case {
    const char* value;  // null: unset
    long maxAge;
  } const cases[] = {
      {nullptr, 120}, {"30", 30}, {"2", 2},    {"86400", 86400}, {"1", 120},
      {"0", 120},     {"", 120},  {"3s", 120}, {"-5", 120},      {"86401", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    if (c.value != nullptr) {
      setenv(Defaults::kMaxAgeVariable, c.value, 1);
    } else {
      unsetenv(Defaults::kMaxAgeVariable);
    }
    ConnectionLifetime::ReadOverride();
    EXPECT_EQ(ConnectionLifetime::MaxAgeSeconds(), c.maxAge);
  }
  unsetenv(Defaults::kMaxAgeVariable);
  ConnectionLifetime::ReadOverride();
}

TEST(ConnectionLifetimeTest, LifetimesSpreadOverTheLastFifthOfTheMaximumAge) {
  std::set<long> seen;
  for (int i = 0; i < 2000; ++i) {
    const long lifetime = ConnectionLifetime::Draw(120);
    ASSERT_GE(lifetime, 96);
    ASSERT_LE(lifetime, 120);
    seen.insert(lifetime);
  }
  // 24 whole seconds are possible; a draw that is not random reaches few.
  EXPECT_GE(seen.size(), 20u);
  EXPECT_GE(ConnectionLifetime::Draw(2), 1);
}

// A host that forks workers after its first call must not give them all the
// parent's next lifetimes.
TEST(ConnectionLifetimeTest, AForkedChildDrawsOtherLifetimesThanItsParent) {
  Draws(1);  // the parent's engine is seeded before the fork
  TestSupport::ChildResult child = TestSupport::RunInChild([] { return Draws(16); });
  ASSERT_TRUE(child.ExitedWith(0)) << child.Describe();
  EXPECT_NE(child.report, Draws(16));
}

}  // namespace
}  // namespace HttpTest
