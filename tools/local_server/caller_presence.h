// Whether the caller of a request still waits for its answer: the kernel's view of the
// request's connection, asked through sock_diag by the connection's four addresses, since
// the HTTP layer does not hand its sockets to handlers.
#ifndef LOCAL_SERVER_CALLER_PRESENCE_H
#define LOCAL_SERVER_CALLER_PRESENCE_H

#include <httplib.h>

namespace LocalServer {

// True when the request's connection can no longer take an answer: the caller closed it
// (its end of the stream has arrived), reset it, or it is gone. False while it is
// established, and when the kernel cannot be asked.
bool CallerGone(const httplib::Request& request);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CALLER_PRESENCE_H
