// URL parsing into a SimpleUri, the URI copy and query appending.
#include "http_objects/simple_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
  std::string url;
  std::string scheme;
  std::string host;
  uint32_t port;
  std::string path;
  std::string query;
  bool userInfo = false;
};

const UrlCase kUrlCases[] = {
    {"", "", "", 0, "", ""},
    {"abc://h:81/a/b?x=1&y=2", "abc", "h", 81, "/a/b", "x=1&y=2"},
    {"h:8080/p", "", "h", 8080, "/p", ""},
    {"abc://h", "abc", "h", 0, "", ""},
    {"abc://h?x=1", "abc", "h", 0, "", "x=1"},
    {"abc://", "", "abc", 0, "//", ""},
    {"abc://h:xyz/p", "abc", "h", 0, "/p", ""},
    {"abc://h/p?q#f", "abc", "h", 0, "/p", "q#f"},
    {"abc://h/p#f", "abc", "h", 0, "/p#f", ""},
    {"https://as.example:443/api/v2/x?a=b?c", "https", "as.example", 443, "/api/v2/x", "a=b?c"},
    {"abc://h: 42/p", "abc", "h", 42, "/p", ""},
    {"abc://h:-1/p", "abc", "h", 0xFFFFFFFFu, "/p", ""},
    {"abc://h:99999999999/p", "abc", "h", 0x7FFFFFFFu, "/p", ""},
    {"/p?q", "", "", 0, "/p", "q"},
    // A "?" before the end of the authority ends it there.
    {"abc://h?x=/y", "abc", "h", 0, "", "x=/y"},
    {"abc://h:81?x=/y:z", "abc", "h", 81, "", "x=/y:z"},
    {"h?x=http://a/b", "", "h", 0, "", "x=http://a/b"},
    {"?://h/p", "", "", 0, "", "://h/p"},
    {"abc://?x", "abc", "", 0, "", "x"},
    // User information is flagged, not stored, and never taken for the host or port.
    {"http://localhost:8081@127.0.0.1:9090/p", "http", "127.0.0.1", 9090, "/p", "", true},
    {"http://user:pw@host", "http", "host", 0, "", "", true},
    {"http://someuser@host/p", "http", "host", 0, "/p", "", true},
    {"http://@host/p", "http", "host", 0, "/p", "", true},
    {"http://a@b@c:1/", "http", "c", 1, "/", "", true},
    {"http://u:p@[::1]:81/", "http", "[::1]", 81, "/", "", true},
    {"u@h:81/p", "", "h", 81, "/p", "", true},
    // An "@" after the authority is no user information.
    {"http://h/p@q", "http", "h", 0, "/p@q", ""},
    {"http://h?x=a@b:1", "http", "h", 0, "", "x=a@b:1"},
    // IPv6 literals keep their brackets; their colons do not start the port.
    {"http://[::1]:8080/p", "http", "[::1]", 8080, "/p", ""},
    {"http://[::1]/p", "http", "[::1]", 0, "/p", ""},
    {"http://[fe80::1%25lo]:81?q", "http", "[fe80::1%25lo]", 81, "", "q"},
    {"http://[::1/p", "http", "[", 0, "/p", ""},
};

TEST(SimpleUriTest, ParsesUrlTexts) {
  for (const UrlCase& c : kUrlCases) {
    SCOPED_TRACE(c.url);
    const AccountServer::SimpleUri uri(c.url);
    EXPECT_EQ(uri.GetScheme(), c.scheme);
    EXPECT_EQ(uri.GetAuthority().host, c.host);
    EXPECT_EQ(uri.GetAuthority().port, c.port);
    EXPECT_EQ(uri.GetPath().path, c.path);
    EXPECT_EQ(uri.GetQuery(), c.query);
    EXPECT_EQ(uri.GetFragment(), "");
    EXPECT_EQ(uri.GetAuthority().userName, "");
    EXPECT_EQ(uri.GetAuthority().password, "");
    EXPECT_EQ(uri.HasUserInfo(), c.userInfo);
  }
}

TEST(SimpleUriTest, CopyCarriesEverythingButFragment) {
  AccountServer::SimpleUri source("abc://h:81/a?q");
  Http::UriAuthority authority = source.GetAuthority();
  authority.userName = "user";
  authority.password = "secret";
  source.SetAuthority(authority);
  Http::UriPath path = source.GetPath();
  path.directory = "d";
  path.fileName = "f";
  path.extension = "e";
  path.parameters = "p";
  source.SetPath(path);
  source.SetFragment("frag");

  const AccountServer::SimpleUri copy(static_cast<const Http::Uri&>(source));
  EXPECT_EQ(copy.GetScheme(), "abc");
  EXPECT_EQ(copy.GetAuthority().userName, "user");
  EXPECT_EQ(copy.GetAuthority().password, "secret");
  EXPECT_EQ(copy.GetAuthority().host, "h");
  EXPECT_EQ(copy.GetAuthority().port, 81u);
  EXPECT_EQ(copy.GetPath().path, "/a");
  EXPECT_EQ(copy.GetPath().directory, "d");
  EXPECT_EQ(copy.GetPath().fileName, "f");
  EXPECT_EQ(copy.GetPath().extension, "e");
  EXPECT_EQ(copy.GetPath().parameters, "p");
  EXPECT_EQ(copy.GetQuery(), "q");
  EXPECT_EQ(copy.GetFragment(), "");
}

// Every attempt sends a copy of the request, so the flag must survive copying.
// The base URL check scans without building a URI; it must flag exactly what the
// parse flags.
TEST(SimpleUriTest, ScanFlagsUserInfoAsTheParseDoes) {
  for (const UrlCase& c : kUrlCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(AccountServer::SimpleUri::UrlHasUserInfo(c.url), c.userInfo);
  }
  EXPECT_FALSE(AccountServer::SimpleUri::UrlHasUserInfo(""));
}

TEST(SimpleUriTest, CopyCarriesTheUserInfoFlag) {
  for (const bool userInfo : {true, false}) {
    const AccountServer::SimpleUri source(userInfo ? "http://u:pw@h/p" : "http://h/p");
    EXPECT_EQ(AccountServer::SimpleUri(static_cast<const Http::Uri&>(source)).HasUserInfo(),
              userInfo);
  }
}

TEST(SimpleUriTest, AppendQueryJoinsWithAmpersandUnencoded) {
  AccountServer::SimpleUri uri("abc://h/p");
  uri.AppendQuery("a=1");
  EXPECT_EQ(uri.GetQuery(), "a=1");
  uri.AppendQuery("b=2 &");
  EXPECT_EQ(uri.GetQuery(), "a=1&b=2 &");
}

TEST(SimpleUriTest, QueryObjectKeepsNothing) {
  AccountServer::SimpleUri uri("abc://h/p?a=1");
  Http::UriQuery& query = uri.GetUriQuery();
  query.Add("a", "2");
  std::string value = "unchanged";
  EXPECT_FALSE(query.Get("a", value));
  EXPECT_EQ(value, "unchanged");
  EXPECT_FALSE(query.Has("a"));
  query.Remove("a");
  EXPECT_EQ(uri.GetQuery(), "a=1");
}

}  // namespace
