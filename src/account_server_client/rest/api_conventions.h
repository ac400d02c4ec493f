// What the account server's requests share: the prefix of the API's resource paths
// (the token endpoint lies outside it) and the header that the info queries and the
// token request carry.
#ifndef ACCOUNT_SERVER_CLIENT_REST_API_CONVENTIONS_H
#define ACCOUNT_SERVER_CLIENT_REST_API_CONVENTIONS_H

namespace AccountServer {

constexpr char kApiPrefix[] = "/api/account_server/v2";

constexpr char kRequestedWithName[] = "X-Requested-With";
constexpr char kRequestedWithValue[] = "XMLHttpRequest";

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_API_CONVENTIONS_H
