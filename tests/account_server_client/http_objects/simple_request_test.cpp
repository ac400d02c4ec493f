// The simple request: construction, the per-attempt copy and body replacement.
#include "http_objects/simple_request.h"

#include <gtest/gtest.h>

#include <string>

#include "http_objects/block_chain_body.h"

namespace {

TEST(SimpleRequestTest, NewRequestTakesItsAddressAndDefaults) {
  const AccountServer::SimpleRequest request("abc://h/p", Http::Method::Get, {{"A", "1"}});
  EXPECT_EQ(request.GetId(), static_cast<int64_t>(reinterpret_cast<intptr_t>(&request)));
  EXPECT_EQ(request.GetVersion(), Http::Version::Http11);
  EXPECT_EQ(request.GetMethod(), Http::Method::Get);
  EXPECT_EQ(request.GetText(), "");
  EXPECT_EQ(request.GetBody().Size(), 0u);
  EXPECT_EQ(request.GetBody().Data(~0u), nullptr) << "an empty chain body";
  std::string value;
  EXPECT_TRUE(request.GetHeaders().Get("A", value));
}

TEST(SimpleRequestTest, CopyKeepsIdentityAndBorrowsTheBodyBytes) {
  AccountServer::SimpleRequest source("abc://h:81/a/b?x=1", Http::Method::Post, {{"B", "2"}},
                                      std::make_unique<AccountServer::StringBody>("{\"k\": 1}"));
  source.SetVersion(Http::Version::Http10);
  source.SetText("text");
  source.GetUri().SetFragment("frag");

  const AccountServer::SimpleRequest copy(static_cast<const Http::Request&>(source));
  EXPECT_EQ(copy.GetId(), source.GetId());
  EXPECT_EQ(copy.GetVersion(), Http::Version::Http10);
  EXPECT_EQ(copy.GetMethod(), Http::Method::Post);
  EXPECT_EQ(copy.GetText(), "");
  EXPECT_EQ(copy.GetUri().GetScheme(), "abc");
  EXPECT_EQ(copy.GetUri().GetAuthority().host, "h");
  EXPECT_EQ(copy.GetUri().GetAuthority().port, 81u);
  EXPECT_EQ(copy.GetUri().GetPath().path, "/a/b");
  EXPECT_EQ(copy.GetUri().GetQuery(), "x=1");
  EXPECT_EQ(copy.GetUri().GetFragment(), "");
  std::string value;
  EXPECT_TRUE(copy.GetHeaders().Get("B", value));
  EXPECT_EQ(value, "2");
  EXPECT_EQ(AccountServer::BodyToText(copy.GetBody()), "{\"k\": 1}");
  EXPECT_EQ(copy.GetBody().Data(~0u), source.GetBody().Data(~0u)) << "borrowed, not copied";
}

TEST(SimpleRequestTest, CopyOfACopyKeepsTheFirstId) {
  const AccountServer::SimpleRequest source("abc://h/p", Http::Method::Delete, {});
  const AccountServer::SimpleRequest first(static_cast<const Http::Request&>(source));
  const AccountServer::SimpleRequest second(static_cast<const Http::Request&>(first));
  EXPECT_EQ(second.GetId(), source.GetId());
  EXPECT_EQ(second.GetBody().Size(), 0u);
}

// Tells when it is destroyed.
class TrackedBody : public AccountServer::BlockChainBody {
 public:
  explicit TrackedBody(bool& destroyed) : destroyed_(destroyed) {}
  ~TrackedBody() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(SimpleRequestTest, SetBodyReplacesTakesOverAndToleratesItsOwnBody) {
  bool firstDestroyed = false;
  AccountServer::SimpleRequest request("abc://h/p", Http::Method::Post, {},
                                       std::make_unique<TrackedBody>(firstDestroyed));
  Http::Body* own = &request.GetBody();

  std::unique_ptr<Http::Body> same(own);
  request.SetBody(same);
  EXPECT_EQ(same, nullptr);
  EXPECT_FALSE(firstDestroyed);
  EXPECT_EQ(&request.GetBody(), own);

  std::unique_ptr<Http::Body> empty;
  request.SetBody(empty);
  EXPECT_TRUE(firstDestroyed);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(request.GetBody().Size(), 0u);

  std::unique_ptr<Http::Body> text = std::make_unique<AccountServer::StringBody>("abc");
  request.SetBody(text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(AccountServer::BodyToText(request.GetBody()), "abc");
}

}  // namespace
