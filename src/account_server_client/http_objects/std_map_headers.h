// Headers as an ordered map: one value per name, names compared byte by byte and
// case-sensitively, visited in name order.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H

#include <map>
#include <string>
#include <utility>

#include "http/headers.h"

namespace AccountServer {

using HeaderMap = std::map<std::string, std::string>;

class StdMapHeaders : public Http::Headers, private Http::HeaderVisitor {
 public:
  StdMapHeaders() = default;
  explicit StdMapHeaders(const HeaderMap& headers) : headers_(headers) {}
  explicit StdMapHeaders(HeaderMap&& headers) : headers_(std::move(headers)) {}
  // Copies source through its Visit.
  explicit StdMapHeaders(const Http::Headers& source);

  void Visit(Http::HeaderVisitor& visitor) const override;
  bool Get(const std::string& name, std::string& value) const override;
  void Set(const std::string& name, const std::string& value) override;
  bool Add(const std::string& name, const std::string& value) override;

 private:
  void OnHeader(const std::string& name, const std::string& value) override;

  HeaderMap headers_;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STD_MAP_HEADERS_H
