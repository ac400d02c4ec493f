// The URI of a request as plain fields, parsed from a URL text, and the query
// object that keeps nothing (the query lives in the URI's query text).
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_URI_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_URI_H

#include <string>

#include "http/uri.h"

namespace AccountServer {

// All four operations do nothing; the lookups find nothing.
class StdMapUriQuery : public Http::UriQuery {
 public:
  void Add(const std::string& name, const std::string& value) override;
  bool Get(const std::string& name, std::string& value) const override;
  void Remove(const std::string& name) override;
  bool Has(const std::string& name) const override;
};

class SimpleUri : public Http::Uri {
 public:
  SimpleUri() = default;
  // Splits [scheme "://"] [userinfo "@"] host [":" port] [path] ["?" query]
  // without validating or decoding anything. The authority ends at the first "/"
  // after it, or at the first "?" when that comes earlier; a "://" after the first
  // "?" belongs to the query. The host starts after the authority's last "@" (the
  // user information is only flagged, never stored) and keeps the brackets of an
  // IPv6 literal, whose colons do not start the port. The fragment is never
  // filled: a "#" stays in the path or query.
  explicit SimpleUri(const std::string& url);
  // Scheme, authority, path record and query of source, and the user information
  // flag of a SimpleUri source; fragment and query object start empty.
  explicit SimpleUri(const Http::Uri& source);

  // HasUserInfo of SimpleUri(url), by the same split but without building the
  // fields.
  static bool UrlHasUserInfo(const std::string& url);

  // Whether the parsed authority held user information ("user@", "user:pw@"),
  // which the authority record does not carry.
  bool HasUserInfo() const { return userInfo_; }

  std::string GetScheme() const override { return scheme_; }
  void SetScheme(const std::string& scheme) override { scheme_ = scheme; }
  Http::UriAuthority GetAuthority() const override { return authority_; }
  void SetAuthority(const Http::UriAuthority& authority) override { authority_ = authority; }
  Http::UriPath GetPath() const override { return path_; }
  void SetPath(const Http::UriPath& path) override { path_ = path; }
  std::string GetQuery() const override { return query_; }
  void SetQuery(const std::string& query) override { query_ = query; }
  void AppendQuery(const std::string& parameter) override;
  const Http::UriQuery& GetUriQuery() const override { return uriQuery_; }
  Http::UriQuery& GetUriQuery() override { return uriQuery_; }
  std::string GetFragment() const override { return fragment_; }
  void SetFragment(const std::string& fragment) override { fragment_ = fragment; }
  const std::string& ViewScheme() const override { return scheme_; }
  const Http::UriAuthority& ViewAuthority() const override { return authority_; }
  const Http::UriPath& ViewPath() const override { return path_; }
  const std::string& ViewQuery() const override { return query_; }

 private:
  std::string scheme_;
  Http::UriAuthority authority_;
  Http::UriPath path_;
  std::string query_;
  StdMapUriQuery uriQuery_;
  std::string fragment_;
  bool userInfo_ = false;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_URI_H
