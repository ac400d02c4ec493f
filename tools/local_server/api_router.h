// Sends each request to its endpoint by method and raw path.
#ifndef LOCAL_SERVER_API_ROUTER_H
#define LOCAL_SERVER_API_ROUTER_H

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "account_store.h"
#include "rest_api.h"
#include "token_endpoint.h"

namespace LocalServer {

class ApiRouter {
 public:
  explicit ApiRouter(AccountStore& store);

  // Answers 404 {"error":"not_found"} for an unknown path, 405 for a known path whose
  // method is not served.
  void Handle(const httplib::Request& request, const std::string& raw_path,
              httplib::Response& response) const;

 private:
  using Endpoint =
      std::function<void(const httplib::Request&, const std::string& raw_id, httplib::Response&)>;
  struct Route {
    std::string method;
    std::string path;  // with `takes_id`, the prefix before one raw path segment
    bool takes_id;
    Endpoint endpoint;
  };

  RestApi rest_;
  TokenEndpoint token_;
  std::vector<Route> routes_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_API_ROUTER_H
