// The map-based header collection.
#include "http_objects/std_map_headers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class Collector : public Http::HeaderVisitor {
 public:
  void OnHeader(const std::string& name, const std::string& value) override {
    seen.emplace_back(name, value);
  }
  Pairs seen;
};

Pairs Visited(const Http::Headers& headers) {
  Collector collector;
  headers.Visit(collector);
  return collector.seen;
}

TEST(StdMapHeadersTest, GetAddSetFollowTheirRules) {
  AccountServer::StdMapHeaders headers(AccountServer::HeaderMap{{"A", "1"}});
  std::string value = "untouched";
  EXPECT_FALSE(headers.Get("B", value));
  EXPECT_EQ(value, "untouched");

  EXPECT_FALSE(headers.Add("A", "2"));
  ASSERT_TRUE(headers.Get("A", value));
  EXPECT_EQ(value, "1") << "Add keeps the old value";

  headers.Set("A", "3");
  headers.Get("A", value);
  EXPECT_EQ(value, "3");

  EXPECT_TRUE(headers.Add("B", "4"));
  headers.Set("C", "5");
  EXPECT_EQ(Visited(headers), (Pairs{{"A", "3"}, {"B", "4"}, {"C", "5"}}));
}

TEST(StdMapHeadersTest, NamesAreCaseSensitiveAndVisitedInByteOrder) {
  AccountServer::StdMapHeaders headers;
  headers.Set("x-a", "lower");
  headers.Set("X-A", "upper");
  headers.Set("X", "short");
  EXPECT_EQ(Visited(headers), (Pairs{{"X", "short"}, {"X-A", "upper"}, {"x-a", "lower"}}));
}

TEST(StdMapHeadersTest, CopyTakesEveryHeaderThroughVisit) {
  const AccountServer::StdMapHeaders source(
      AccountServer::HeaderMap{{"Authorization", "Bearer t"}, {"X-Requested-With", "x"}});
  const AccountServer::StdMapHeaders copy(static_cast<const Http::Headers&>(source));
  EXPECT_EQ(Visited(copy), Visited(source));
}

}  // namespace
