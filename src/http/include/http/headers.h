// The header collection interface of a request or response.
#ifndef HTTP_HTTP_HEADERS_H
#define HTTP_HTTP_HEADERS_H

#include <string>

#include "account_server/non_copyable.h"

namespace Http {

class HeaderVisitor : private Common::NonCopyable {
 public:
  virtual void OnHeader(const std::string& name, const std::string& value) = 0;
};

class Headers : private Common::NonCopyable {
 public:
  // Calls visitor.OnHeader once per header, in name order.
  virtual void Visit(HeaderVisitor& visitor) const = 0;
  // True with value set when name is present; false with value untouched otherwise.
  virtual bool Get(const std::string& name, std::string& value) const = 0;
  // Replaces the value of name, or inserts the pair.
  virtual void Set(const std::string& name, const std::string& value) = 0;
  // Inserts the pair and returns true when name is new; false and no change otherwise.
  virtual bool Add(const std::string& name, const std::string& value) = 0;
};

}  // namespace Http

#endif  // HTTP_HTTP_HEADERS_H
