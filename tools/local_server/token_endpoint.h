// The identity provider's token endpoint: the OAuth 2.0 client-credentials grant.
#ifndef LOCAL_SERVER_TOKEN_ENDPOINT_H
#define LOCAL_SERVER_TOKEN_ENDPOINT_H

#include <httplib.h>

#include "account_store.h"

namespace LocalServer {

class TokenEndpoint {
 public:
  explicit TokenEndpoint(AccountStore& store) : store_(store) {}

  // POST /idp/token with a form body; answers with a new bearer token or an OAuth error.
  void Handle(const httplib::Request& request, httplib::Response& response) const;

 private:
  AccountStore& store_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_TOKEN_ENDPOINT_H
