// The account server's REST endpoints: the three object queries, client registration and
// client deletion.
#ifndef LOCAL_SERVER_REST_API_H
#define LOCAL_SERVER_REST_API_H

#include <httplib.h>

#include <string>

#include "account_store.h"

namespace LocalServer {

class RestApi {
 public:
  explicit RestApi(AccountStore& store) : store_(store) {}

  // GET .../{tenants|clients|infra}/{id}: the stored object, as the seed or registration gave it.
  void GetObject(ObjectKind kind, const std::string& raw_id, const httplib::Request& request,
                 httplib::Response& response) const;
  // POST .../clients: registers a client and answers with its fresh credentials.
  void Register(const httplib::Request& request, httplib::Response& response) const;
  // DELETE .../clients/{id}: removes a client.
  void Unregister(const std::string& raw_id, const httplib::Request& request,
                  httplib::Response& response) const;

 private:
  bool HasValidBearer(const httplib::Request& request) const;

  AccountStore& store_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_REST_API_H
