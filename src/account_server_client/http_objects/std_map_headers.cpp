// The map-based header collection.
#include "http_objects/std_map_headers.h"

namespace AccountServer {

// Another map is copied whole, which is what visiting it would give, only cheaper
// (the per-attempt request copy goes through here).
StdMapHeaders::StdMapHeaders(const Http::Headers& source) {
  if (const auto* same = dynamic_cast<const StdMapHeaders*>(&source)) {
    headers_ = same->headers_;
  } else {
    source.Visit(*this);
  }
}

void StdMapHeaders::Visit(Http::HeaderVisitor& visitor) const {
  for (const auto& header : headers_) visitor.OnHeader(header.first, header.second);
}

bool StdMapHeaders::Get(const std::string& name, std::string& value) const {
  const auto found = headers_.find(name);
  if (found == headers_.end()) return false;
  value = found->second;
  return true;
}

void StdMapHeaders::Set(const std::string& name, const std::string& value) {
  const auto at = headers_.lower_bound(name);
  if (at != headers_.end() && at->first == name) {
    at->second = value;
  } else {
    headers_.emplace_hint(at, name, value);
  }
}

bool StdMapHeaders::Add(const std::string& name, const std::string& value) {
  const auto at = headers_.lower_bound(name);
  if (at != headers_.end() && at->first == name) return false;
  headers_.emplace_hint(at, name, value);
  return true;
}

void StdMapHeaders::OnHeader(const std::string& name, const std::string& value) {
  Set(name, value);
}

}  // namespace AccountServer
