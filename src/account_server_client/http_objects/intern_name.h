// The process-wide table of interned file and function names that imported error
// records point at (records never copy those names).
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_INTERN_NAME_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_INTERN_NAME_H

namespace AccountServer {

// A pointer to a string equal to text that stays valid until the library is
// unloaded; equal texts give the same pointer. Thread-safe.
const char* InternName(const char* text);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_INTERN_NAME_H
