// The request line of a request for diagnostics.
#include "http_objects/format_request.h"

#include <gtest/gtest.h>

#include <string>

#include "http_objects/simple_request.h"

namespace {

// Checks the line that FormatRequest renders from a request's method, its URL put together from
// the URI parts, and its HTTP version. Most cases are table rows, which MakeRequest turns into a
// SimpleRequest by casting plain numbers to the enums, so values without a name can be tried as
// well. The remaining tests alter the URI after construction or use a very long host.
struct LineCase {
  std::string url;
  uint8_t method;
  uint8_t version;
  std::string line;
};

const LineCase kLineCases[] = {
    {"abc://h:81/a/b?x=1", 0, 2, "GET abc://h:81/a/b?x=1 HTTP/1.1"},
    {"abc://h/p", 2, 2, "POST abc://h/p HTTP/1.1"},
    {"/p?q", 4, 1, "DELETE /p?q HTTP/1.0"},
    {"", 20, 0, "UNKNOWN  HTTP/INVALID"},
    {"h:81/p", 0, 2, "GET h:81/p HTTP/1.1"},
    {"abc://h/p", 15, 3, "PATCH abc://h/p HTTP/INVALID"},
    {"abc://h/p", 16, 2, "UNKNOWN abc://h/p HTTP/1.1"},
    {"abc://h/p", 9, 2, "PROPFIND abc://h/p HTTP/1.1"},
};

std::unique_ptr<AccountServer::SimpleRequest> MakeRequest(const std::string& url, uint8_t method,
                                                          uint8_t version) {
  auto request = std::make_unique<AccountServer::SimpleRequest>(
      url, static_cast<Http::Method>(method), AccountServer::HeaderMap{});
  request->SetVersion(static_cast<Http::Version>(version));
  return request;
}

TEST(FormatRequestTest, RendersRequestLines) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(AccountServer::FormatRequest(*MakeRequest(c.url, c.method, c.version)), c.line);
  }
}

TEST(FormatRequestTest, SchemeAndPortNeedAHost) {
  auto request = MakeRequest("/p", 0, 2);
  request->GetUri().SetScheme("abc");
  Http::UriAuthority authority;
  authority.port = 81;
  request->GetUri().SetAuthority(authority);
  EXPECT_EQ(AccountServer::FormatRequest(*request), "GET /p HTTP/1.1");
}

TEST(FormatRequestTest, FragmentFollowsTheQueryButNotIntoACopy) {
  auto request = MakeRequest("abc://h/p?q", 0, 2);
  request->GetUri().SetFragment("f");
  EXPECT_EQ(AccountServer::FormatRequest(*request), "GET abc://h/p?q#f HTTP/1.1");
  const AccountServer::SimpleRequest copy(static_cast<const Http::Request&>(*request));
  EXPECT_EQ(AccountServer::FormatRequest(copy), "GET abc://h/p?q HTTP/1.1");
}

TEST(FormatRequestTest, LongHostIsRenderedWhole) {
  // Long enough that a small fixed buffer would cut the line short.
  const std::string host(2000, 'h');
  EXPECT_EQ(AccountServer::FormatRequest(*MakeRequest("abc://" + host + ":8/p", 0, 2)),
            "GET abc://" + host + ":8/p HTTP/1.1");
}

}  // namespace
