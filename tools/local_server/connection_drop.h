// Closing the connection a request arrived on, without sending an answer.
#ifndef LOCAL_SERVER_CONNECTION_DROP_H
#define LOCAL_SERVER_CONNECTION_DROP_H

#include <httplib.h>

namespace LocalServer {

// Shuts down both directions of the request's socket; the HTTP layer then fails to write
// its answer and closes the socket itself. False when the socket cannot be found.
bool DropConnection(const httplib::Request& request);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CONNECTION_DROP_H
