// Headers as an ordered map: one value per name, names compared byte by byte and
// case-sensitively, visited in name order.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H

#include <map>
#include <string>
#include <utility>

#include "http/headers.h"

namespace Http {

using HeaderMap = std::map<std::string, std::string>;

class StdMapHeaders : public Headers, private HeaderVisitor {
 public:
  StdMapHeaders() = default;
  explicit StdMapHeaders(const HeaderMap& headers) : headers_(headers) {}
  explicit StdMapHeaders(HeaderMap&& headers) : headers_(std::move(headers)) {}
  // Copies source through its Visit.
  explicit StdMapHeaders(const Headers& source);

  void Visit(HeaderVisitor& visitor) const override;
  bool Get(const std::string& name, std::string& value) const override;
  void Set(const std::string& name, const std::string& value) override;
  bool Add(const std::string& name, const std::string& value) override;

 private:
  void OnHeader(const std::string& name, const std::string& value) override;

  HeaderMap headers_;
};

}  // namespace Http

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H
