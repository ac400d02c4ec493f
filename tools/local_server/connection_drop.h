// Ending connections the HTTP layer holds but does not hand to handlers: the one a request
// arrived on, and every one on the server's port when it stops.
#ifndef LOCAL_SERVER_CONNECTION_DROP_H
#define LOCAL_SERVER_CONNECTION_DROP_H

#include <httplib.h>

namespace LocalServer {

// Shuts down both directions of the request's socket; the HTTP layer then fails to write
// its answer and closes the socket itself. False when the socket cannot be found.
bool DropConnection(const httplib::Request& request);

// Shuts down the reading side of every connection accepted on local_port. A connection
// waiting for its next request sees the end of it and is closed at once, instead of at the
// end of its keep-alive time-out; an answer being written still goes out.
void EndConnectionsOnPort(int local_port);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CONNECTION_DROP_H
