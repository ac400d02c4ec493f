// The route table. Routing is done on the raw path, so an id is always exactly one path
// segment and an encoded '/' in it can never reach another endpoint.
#include "api_router.h"

#include "http_reply.h"

namespace LocalServer {
namespace {

const std::string kApi = "/api/account_server/v2";

// The id segment of `raw_path` when it is the prefix plus one segment.
bool MatchId(const std::string& raw_path, const std::string& prefix, std::string& raw_id) {
  if (raw_path.compare(0, prefix.size(), prefix) != 0) return false;
  raw_id = raw_path.substr(prefix.size());
  return raw_id.find('/') == std::string::npos;
}

}  // namespace

ApiRouter::ApiRouter(AccountStore& store) : rest_(store), token_(store) {
  using httplib::Request;
  using httplib::Response;
  auto get = [this](ObjectKind kind) {
    return [this, kind](const Request& req, const std::string& id, Response& res) {
      rest_.GetObject(kind, id, req, res);
    };
  };
  routes_ = {
      {"GET", kApi + "/tenants/", true, get(ObjectKind::kTenant)},
      {"GET", kApi + "/clients/", true, get(ObjectKind::kClient)},
      {"GET", kApi + "/infra/", true, get(ObjectKind::kStorage)},
      {"DELETE", kApi + "/clients/", true,
       [this](const Request& req, const std::string& id, Response& res) {
         rest_.Unregister(id, req, res);
       }},
      {"POST", kApi + "/clients", false,
       [this](const Request& req, const std::string&, Response& res) { rest_.Register(req, res); }},
      {"POST", "/idp/token", false,
       [this](const Request& req, const std::string&, Response& res) { token_.Handle(req, res); }},
  };
}

void ApiRouter::Handle(const httplib::Request& request, const std::string& raw_path,
                       httplib::Response& response) const {
  // HEAD is answered like GET; the HTTP layer leaves the body out.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  bool path_known = false;
  for (const Route& route : routes_) {
    std::string raw_id;
    const bool matched =
        route.takes_id ? MatchId(raw_path, route.path, raw_id) : raw_path == route.path;
    if (!matched) continue;
    if (route.method == method) return route.endpoint(request, raw_id, response);
    path_known = true;
  }
  if (path_known) return ReplyError(response, 405, "method_not_allowed");
  ReplyError(response, 404, "not_found");
}

}  // namespace LocalServer
