// The check of an operation's ids before anything is built or sent from them.
#ifndef ACCOUNT_SERVER_CLIENT_API_ID_CHECK_H
#define ACCOUNT_SERVER_CLIENT_API_ID_CHECK_H

#include <initializer_list>
#include <string>

#include "account_server/error.h"

namespace AccountServer {

// One id of an operation's arguments, with the words its message names it by.
struct NamedId {
  const char* what;  // "tenant id"
  const std::string& value;
};

// Success, or one record kEmptyId raised at tag for the first empty id: an empty
// path segment would name the collection (GET .../tenants/), and an empty client or
// tenant id makes a registration or a token request nobody can mean.
Common::Error CheckIds(const Common::LineTag& tag, std::initializer_list<NamedId> ids);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_API_ID_CHECK_H
