// How long a transfer context's connections are reused at most: the maximum
// connection age (ASC_HTTP_MAX_CONNECTION_AGE or the default) less a random
// jitter drawn once per context, so that the contexts of a fleet started together
// do not all reconnect at the same moment.
#ifndef HTTP_CONNECTION_LIFETIME_H
#define HTTP_CONNECTION_LIFETIME_H

namespace Http {
namespace Library {
namespace ConnectionLifetime {

// Reads ConnectionDefaults::kMaxAgeVariable: whole seconds within the override's
// range replace the default maximum age, anything else (unset included) leaves
// the default. Contexts made from then on follow it.
void ReadOverride();
long MaxAgeSeconds();

// A context's lifetime in whole seconds: maxAgeSeconds less up to
// kMaxAgeJitterPercent of it, never below 1. Drawn from an engine seeded once per
// process (again in a forked child, which would otherwise repeat its parent's
// draws).
long Draw(long maxAgeSeconds);
inline long Draw() { return Draw(MaxAgeSeconds()); }

// pthread_atfork's handlers: the engine's lock is taken before the fork, so that
// the child does not inherit it held by a thread that is not there.
void PrepareFork();
void AfterForkInParent();
void AfterForkInChild();

}  // namespace ConnectionLifetime
}  // namespace Library
}  // namespace Http

#endif  // HTTP_CONNECTION_LIFETIME_H
