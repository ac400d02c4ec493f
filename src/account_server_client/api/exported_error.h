// Turns an error value into the exported handle that crosses the C boundary.
#ifndef ACCOUNT_SERVER_CLIENT_API_EXPORTED_ERROR_H
#define ACCOUNT_SERVER_CLIENT_API_EXPORTED_ERROR_H

#include "account_server/client.h"
#include "account_server/error.h"

namespace AccountServer {

// Null for success; otherwise a new handle holding the serialized chain, owned by
// the caller. Throws std::bad_alloc when memory runs out (nothing is leaked).
AccountServer_Error* ToExportedError(const Common::Error& error);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_API_EXPORTED_ERROR_H
