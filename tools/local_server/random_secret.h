// Fresh random texts for client secrets, access tokens and registration access tokens.
#ifndef LOCAL_SERVER_RANDOM_SECRET_H
#define LOCAL_SERVER_RANDOM_SECRET_H

#include <string>

namespace LocalServer {

// `prefix` followed by 32 hex digits (128 random bits from the system's random device).
std::string RandomSecret(const std::string& prefix);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_RANDOM_SECRET_H
