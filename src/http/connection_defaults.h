// libhttp's connection defences, every number in one place: how a dead connection
// is found, how long one is reused, how long a resolved name is kept. They are
// defaults, not settings (the settings records are ABI); docs/http-library.md
// ("Connection defences") gives each one's reason and the bounds they make.
#ifndef HTTP_CONNECTION_DEFAULTS_H
#define HTTP_CONNECTION_DEFAULTS_H

namespace Http {
namespace Library {
namespace ConnectionDefaults {

// TCP keepalive on every connection. 15 s of silence before the first probe is
// well below the idle time-outs of NATs and load balancers (60 s and more), so
// probes also keep their mappings alive; a probe every 5 s, 3 unanswered ones
// mean the peer is gone: a vanished peer is found within 15 + 3 × 5 = 30 s of
// silence, at one small segment and its ACK per 15 s on a live idle connection.
constexpr int kKeepAliveIdleSeconds = 15;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 3;

// TCP_USER_TIMEOUT on a connection about to be reused: how long the request's
// bytes may stay unacknowledged before the kernel ends the connection. A pooled
// connection that a NAT or a vanished server silently dropped then fails in
// about a second instead of the whole request time-out. 4 × RTO lets the first
// two retransmissions (sent 1 and 3 RTO after the request) through, so a live
// path loses the connection only when all three copies are lost; the floor of
// 1 s is 4 × the kernel's lowest RTO (200 ms) with a margin. Never set before a
// connection is made: it would also cut SYN retransmissions.
constexpr unsigned kReuseTimeoutFloorMs = 1000;
constexpr unsigned kReuseTimeoutRtoFactor = 4;
// The time-out is rounded up to this step, so that a wavering RTO does not cost
// a setsockopt before every exchange.
constexpr unsigned kReuseTimeoutStepMs = 250;

// A connection idle for this long is not reused: below the 60 s idle time-out
// of common NATs and load balancers (AWS ALB, many home routers), whose silent
// drop would otherwise meet the next request.
constexpr long kIdleLimitSeconds = 45;

// A connection is not reused once this old, so that a server whose name moved
// is reached even under a steady load that never lets the connection idle. Each
// transfer context takes up to kMaxAgeJitterPercent off (96 s to 120 s), drawn
// once, so that a fleet started together does not reconnect together.
constexpr long kMaxAgeSeconds = 120;
constexpr long kMaxAgeJitterPercent = 20;
// ASC_HTTP_MAX_CONNECTION_AGE replaces kMaxAgeSeconds (whole seconds in this
// range, read by HTTP_Client_Initialize): a host behind DNS fail-over may want
// moves seen sooner, one with costly handshakes fewer of them.
constexpr const char* kMaxAgeVariable = "ASC_HTTP_MAX_CONNECTION_AGE";
constexpr long kMaxAgeOverrideMin = 2;
constexpr long kMaxAgeOverrideMax = 86400;

// How long a resolved name is used for new connections (libcurl's default is
// 60 s): near the TTLs of names that move (often 5 to 30 s). Reused connections
// resolve nothing, so this costs a look-up on new connections only.
constexpr long kDnsCacheSeconds = 10;

}  // namespace ConnectionDefaults
}  // namespace Library
}  // namespace Http

#endif  // HTTP_CONNECTION_DEFAULTS_H
