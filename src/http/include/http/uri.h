// The URI interface of a request, with its authority and path records and its
// query object. All texts are byte strings, stored unchanged.
#ifndef HTTP_HTTP_URI_H
#define HTTP_HTTP_URI_H

#include <cstdint>
#include <string>

#include "account_server/non_copyable.h"

namespace Http {

struct UriAuthority {
  std::string userName;  // never filled by the URL parser; carried unchanged
  std::string password;  // never filled by the URL parser; carried unchanged
  std::string host;
  uint32_t port = 0;  // 0: no port
};

struct UriPath {
  std::string path;  // as parsed, beginning with "/"
  // Never filled by the parser nor read by the library; carried unchanged.
  std::string directory;
  std::string fileName;
  std::string extension;
  std::string parameters;
};

// Query parameters as an object. The library keeps its query in the URI's query
// text; this interface exists for the HTTP library.
class UriQuery : private Common::NonCopyable {
 public:
  virtual void Add(const std::string& name, const std::string& value) = 0;
  virtual bool Get(const std::string& name, std::string& value) const = 0;
  virtual void Remove(const std::string& name) = 0;
  virtual bool Has(const std::string& name) const = 0;
};

class Uri : private Common::NonCopyable {
 public:
  virtual std::string GetScheme() const = 0;
  virtual void SetScheme(const std::string& scheme) = 0;
  virtual UriAuthority GetAuthority() const = 0;
  virtual void SetAuthority(const UriAuthority& authority) = 0;
  virtual UriPath GetPath() const = 0;
  virtual void SetPath(const UriPath& path) = 0;
  virtual std::string GetQuery() const = 0;
  virtual void SetQuery(const std::string& query) = 0;
  // Appends "&" (when the query is not empty) and parameter, unchanged.
  virtual void AppendQuery(const std::string& parameter) = 0;
  virtual const UriQuery& GetUriQuery() const = 0;
  virtual UriQuery& GetUriQuery() = 0;
  virtual std::string GetFragment() const = 0;
  virtual void SetFragment(const std::string& fragment) = 0;
  // What GetScheme, GetAuthority, GetPath and GetQuery return, in place: readers
  // that only look at the parts need no copy. Valid until the URI changes.
  virtual const std::string& ViewScheme() const = 0;
  virtual const UriAuthority& ViewAuthority() const = 0;
  virtual const UriPath& ViewPath() const = 0;
  virtual const std::string& ViewQuery() const = 0;
};

}  // namespace Http

#endif  // HTTP_HTTP_URI_H
