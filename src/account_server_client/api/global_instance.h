// The one HTTP client instance of the process and the error of its absence.
#ifndef ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H
#define ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H

#include <cstdint>

#include "account_server/error.h"
#include "http_objects/client_instance.h"

namespace AccountServer {

// Null before Initialize and after Uninitialize. Read without a lock: the host
// serializes Initialize and Uninitialize with every other call.
AccountServer::Instance* GlobalInstance();

// "Not initialized." raised at tag.
Common::Error NotInitialized(const Common::LineTag& tag);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_API_GLOBAL_INSTANCE_H
